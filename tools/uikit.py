"""Widget builders shared by the scene generators (gen_menu.py, and the
result panels of gen_mission.py). Every function returns plain scene-file
dictionaries; positions and sizes are reference pixels of a 1280x720 canvas,
anchors y-up as the RectTransform reads them."""

CENTER = [0.5, 0.5]
TOP = [0.5, 1]
BOTTOM = [0.5, 0]
TOP_LEFT = [0, 1]
TOP_RIGHT = [1, 1]
BOTTOM_LEFT = [0, 0]
BOTTOM_RIGHT = [1, 0]

BUTTON_SPRITE = "Graphics/UI/Button"
PANEL_SPRITE = "Graphics/UI/Panel"
BUTTON_COLOUR = "#34465CFF"


def rect(anchor, pos, size, pivot=None):
    rt = {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor,
          "anchoredPosition": pos, "sizeDelta": size}
    if pivot:
        rt["pivot"] = pivot
    return rt


def stretch(inset=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [-2 * inset, -2 * inset]}


def text(name, anchor, pos, size, value, font=32, align=None, color=None, bold=False, active=True, shadow=False):
    comp = {"type": "Text", "text": value, "fontSize": font}
    if align:
        comp["alignment"] = align
    if color:
        comp["color"] = color
    if bold:
        comp["bold"] = True
    if shadow:
        comp["shadow"] = True
    node = {"name": name, "components": [rect(anchor, pos, size), comp]}
    if not active:
        node["active"] = False
    return node


def image(name, anchor, pos, size, sprite=None, color=None, active=True, raycast=False, children=None, extra=None):
    comp = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        comp["sprite"] = sprite
    if color:
        comp["color"] = color
    if extra:
        comp.update(extra)
    node = {"name": name, "components": [rect(anchor, pos, size), comp]}
    if not active:
        node["active"] = False
    if children:
        node["children"] = children
    return node


def click(target, component, method="OnClick", sender=True):
    entry = {"target": target, "component": component, "method": method}
    if sender:
        entry["arg"] = "@sender"
    return entry


def button(name, anchor, pos, size, label, events, font=30, sprite=BUTTON_SPRITE, color=None,
           interactable=True, children=None, active=True, label_color=None):
    """A button with its label stretched over it (child "Label", after any
    other children so it draws on top of them)."""
    face = {"type": "Image", "sprite": sprite}
    # The button picture is white: plain buttons are tinted slate so their
    # white labels read; pictures of their own (level buttons, icons) keep
    # their colours.
    if color or sprite == BUTTON_SPRITE:
        face["color"] = color or BUTTON_COLOUR
    btn = {"type": "Button", "onClick": events}
    if not interactable:
        btn["interactable"] = False
    kids = list(children or [])
    if label:
        label_node = {"name": "Label", "components": [stretch(), {"type": "Text", "text": label, "fontSize": font,
                                                                  "bold": True, "shadow": True}]}
        if label_color:
            label_node["components"][1]["color"] = label_color
        kids.append(label_node)
    node = {"name": name, "components": [rect(anchor, pos, size), face, btn]}
    if kids:
        node["children"] = kids
    if not active:
        node["active"] = False
    return node


def panel(name, components, children, colour="#0B1220D8", active=True, sprite=None):
    """A full-screen panel; its background catches the pointer, so the
    panels behind it cannot be clicked through it."""
    bg = {"type": "Image", "color": colour}
    if sprite:
        bg["sprite"] = sprite
    node = {"name": name, "components": [stretch(), bg] + components, "children": children}
    if not active:
        node["active"] = False
    return node


def focus(first=None, cancel=None):
    comp = {"type": "FocusScope"}
    if first:
        comp["firstSelected"] = first
    if cancel:
        comp["cancelButton"] = cancel
    return comp
