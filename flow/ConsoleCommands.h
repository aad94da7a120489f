#pragma once
// The mission's console commands and queries (kill, damage, touch, ad,
// click; distance, activecount, uniform, startsound, headshots, touchflag, adview,
// adrewards). They register themselves when the game is linked; calling this
// again is harmless.
void RegisterFlowConsoleCommands();
