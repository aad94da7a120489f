#!/usr/bin/env python3
"""Drives the game in a real window (an X display such as Xvfb) through
every panel, by mouse clicks or by keys alone, and saves a screenshot of
each screen:

    Xvfb :7 -screen 0 1280x720x24 &
    DISPLAY=:7 python3 tools/shoot_panels.py BUILD/longshot OUT_DIR [--size 800x480] [--keys]

Click points are the buttons' centres from the menu layout (reference
1280x720, scaled to the window as the canvas does). By keys the ads stay on:
the game's log says when an interstitial comes up ("Ads: interstitial
shown"), and Escape closes it before the next key or screenshot, so no
screenshot shows an ad over its panel. Needs xdotool and ImageMagick's
import."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

REF_W, REF_H = 1280, 720


class Game:
    def __init__(self, binary, out, size, keys):
        self.out, self.keys = out, keys
        self.w, self.h = size
        self.scale = (self.w / REF_W) ** 0.5 * (self.h / REF_H) ** 0.5
        self.data = tempfile.mkdtemp(prefix="longshot-shots-")
        args = [binary, "--data-dir", self.data, "--fresh-data", "--no-vsync", "--size", "%dx%d" % size]
        if not keys:
            args.append("--no-ads")  # interstitials would cover the buttons being clicked
        self.log_path = os.path.join(self.data, "game.log")
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        time.sleep(4)
        # Without a window manager the window stands where the game put it
        # (centred on the display): clicks and screenshots are relative to it.
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.proc.pid)],
                             check=True, capture_output=True, text=True).stdout.split()[0]
        geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], check=True, capture_output=True,
                             text=True).stdout
        fields = dict(l.split("=", 1) for l in geo.split() if "=" in l)
        self.x0, self.y0 = int(fields["X"]), int(fields["Y"])

    def ad_open(self):
        """Whether the game's last word on full-screen ads is one coming up."""
        shown = closed = -1
        with open(self.log_path, errors="replace") as f:
            for i, line in enumerate(f):
                if "Ads: interstitial shown" in line:
                    shown = i
                elif "Ads: closed" in line:
                    closed = i
        return shown > closed

    def clear_ad(self):
        """Closes an interstitial on screen with Escape (the panels' cancel
        key, which the ad takes first) and waits for the game to say so."""
        if not self.ad_open():
            return
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        deadline = time.time() + 5
        while self.ad_open():
            if time.time() > deadline:
                raise RuntimeError("the interstitial did not close")
            time.sleep(0.1)
        time.sleep(0.3)

    def point(self, anchor, pos):
        return (self.x0 + anchor[0] * self.w + pos[0] * self.scale,
                self.y0 + self.h - (anchor[1] * self.h + pos[1] * self.scale))

    def click(self, anchor, pos, settle=0.8):
        x, y = self.point(anchor, pos)
        subprocess.run(["xdotool", "mousemove", str(int(x)), str(int(y)), "click", "1"], check=True)
        time.sleep(settle)

    def key(self, *names, settle=0.5):
        for name in names:
            if self.keys:
                self.clear_ad()
            subprocess.run(["xdotool", "key", name], check=True)
            time.sleep(0.25)
        time.sleep(settle)

    def console(self, line):
        self.key("grave")
        subprocess.run(["xdotool", "type", "--delay", "20", line], check=True)
        self.key("Return", "grave")

    def shot(self, name):
        if self.keys:
            self.clear_ad()
        path = os.path.join(self.out, "%s-%dx%d%s.png" % (name, self.w, self.h, "-keys" if self.keys else ""))
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (self.w, self.h, self.x0, self.y0), path], check=True)
        print(path)

    def close(self):
        self.proc.kill()
        self.proc.wait()
        self.log.close()
        shutil.rmtree(self.data, ignore_errors=True)


C, TL, TR, BL, BR, B = (0.5, 0.5), (0, 1), (1, 1), (0, 0), (1, 0), (0.5, 0)


def by_mouse(g):
    g.shot("MainMenu")
    g.click(TR, (-52, -52))  # "+": the store over the menu
    g.shot("GameStore")
    g.click(TL, (90, -52))  # Back
    g.click(C, (0, -210))  # Settings
    g.shot("GameSettings")
    g.click(C, (230, 110))  # MusicOff
    g.click(C, (120 + 180 * 0.3, -90))  # the slider, at about 80%
    g.shot("GameSettings-changed")
    g.click(TL, (90, -52))
    g.click(C, (0, -30))  # Weapons
    g.click(TL, (310, -160))  # AMRifle
    g.shot("WeaponSelection")
    g.click(TL, (90, -52))
    g.click(BL, (100, 52))  # EXIT
    g.shot("GameExit-promotion")
    g.click(C, (-400 + 140, 10 - 225 + 60))  # TryLater, inside the picture
    g.shot("GameExit")
    g.click(C, (-140, -160 + 70))  # No
    g.click(C, (0, 60))  # Play
    time.sleep(0.6)
    g.shot("LevelSelection")
    g.click(C, (390, -170))  # Play
    time.sleep(5)
    g.shot("Mission")
    # The mouse looks and fires in play (the HUD's pause button is for
    # touch); the pause key frees the pointer for the panel's buttons.
    g.key("Escape")
    g.shot("GamePause")
    g.click(C, (-250, -180))  # CONTROLS & VIEW
    g.shot("MissionControls")
    g.click(C, (0, -285))  # KEYS & BUTTONS
    g.shot("MissionKeyBindings")
    g.click(TL, (90, -52))  # Back to the controls page
    g.click(TL, (90, -52))  # Back to the pause panel
    g.click(C, (-250, 0))  # Resume
    g.console('kill "/LevelManager/Level 1/Target 1" head')
    g.console('kill "/LevelManager/Level 1/Target 2"')
    time.sleep(3.8)
    g.shot("MissionSuccess")
    time.sleep(1.2)
    g.shot("RateUs")
    g.click(C, (-150, -190 + 70))  # Later
    g.click(B, (330, 70))  # Next
    time.sleep(3)
    g.shot("LevelSelection-after-win")


def by_keys(g):
    """Where the focus lands: a panel's first button when it opens, and the
    button that opened a panel when the player comes back from it."""
    g.shot("MainMenu")
    g.key("Escape")  # the back key: the promotion before the exit question
    g.shot("GameExit-promotion")
    g.key("Escape")
    g.shot("GameExit")
    g.key("Return")  # No
    g.key("Down", "Down", "Down", "Return")  # Settings
    g.shot("GameSettings")
    g.key("Down", "Down", "Right", "Right")  # the slider up two steps
    g.shot("GameSettings-slider")
    g.key("Down", "Return")  # CONTROLS & VIEW
    g.shot("MoreSettings")
    g.key("Escape", "Escape")  # back to the settings, back to the main menu on SETTINGS
    g.shot("MainMenu-back")
    g.key("Up", "Up", "Return")  # Weapons
    g.key("Right", "Down", "Return")  # SMG
    g.shot("WeaponSelection")
    g.key("Escape", "Up", "Return")  # back on WEAPONS, up to Play
    g.shot("LevelSelection")
    g.key("Return")
    time.sleep(5)
    g.shot("Mission")
    g.key("Escape")  # the pause key
    g.shot("GamePause")
    g.key("Down", "Down", "Return")  # CONTROLS & VIEW
    g.shot("MissionControls")
    g.key("Escape")  # back to the pause panel, still paused
    g.shot("GamePause-back")
    g.key("Escape")  # resume
    g.console('kill "/LevelManager/Level 1/Target 1" head')
    g.console('kill "/LevelManager/Level 1/Target 2"')
    # Typing the second line takes a while: the panel is up sooner after it.
    time.sleep(2.4)
    g.shot("MissionSuccess")
    time.sleep(2.6)
    g.shot("RateUs")


def main():
    binary, out = sys.argv[1], sys.argv[2]
    size = (1280, 720)
    if "--size" in sys.argv:
        w, h = sys.argv[sys.argv.index("--size") + 1].split("x")
        size = (int(w), int(h))
    keys = "--keys" in sys.argv
    os.makedirs(out, exist_ok=True)
    g = Game(binary, out, size, keys)
    try:
        (by_keys if keys else by_mouse)(g)
    finally:
        g.close()


if __name__ == "__main__":
    main()
