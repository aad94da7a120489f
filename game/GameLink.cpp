// Keeps the game archive non-empty while subsystems are being filled in.
namespace longshot { int gameLinkAnchor = 0; }
