#pragma once
// What the player's use ray asks of the soldier it points at (the soldier's
// behaviour answers): whether the player stands behind it (a melee weapon
// then stabs it in the back), whether it still lives, and whether it is a
// friend that follows the player on use. The order itself goes to the
// soldier as the message "CommandNPC".
class UsableSoldier {
 public:
  virtual bool PlayerIsBehind() const = 0;
  virtual bool Alive() const = 0;
  virtual bool FollowsOnUse() const = 0;

 protected:
  ~UsableSoldier() = default;
};
