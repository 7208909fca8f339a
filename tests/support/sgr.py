"""The pen a terminal writes with after SGR sequences (Select Graphic Rendition), as xterm
keeps it: (foreground, background, bold, blink, reverse). A colour is an ANSI colour index
0-255, ("rgb", (red, green, blue)), or None for the terminal's own default.

One reading of SGR for the end-to-end tests, which read tmux's capture of the screen, and for
the benchmark's terminal emulator (bench/vt_picture.py)."""

import re

DEFAULT = (None, None, False, False, False)


def codes(parameters):
    """The numbers of an SGR sequence's parameter text, "1;38;5;12" or "38:5:12"; none is 0."""
    return [int(c) if c else 0 for c in re.split("[;:]", parameters)] if parameters else [0]


def _extended_colour(values, i):
    """The colour of 38/48 at values[i], and how many values it took beyond the 38/48."""
    if i + 2 < len(values) and values[i + 1] == 5:
        return values[i + 2], 2
    if i + 4 < len(values) and values[i + 1] == 2:
        return ("rgb", tuple(values[i + 2:i + 5])), 4
    return None, len(values)  # incomplete: the rest of the sequence says nothing more


def apply(values, pen):
    """The pen after an SGR sequence of these numbers."""
    fg, bg, bold, blink, reverse = pen
    i = 0
    while i < len(values):
        code = values[i]
        if code == 0:
            fg, bg, bold, blink, reverse = DEFAULT
        elif code in (1, 22):
            bold = code == 1
        elif code in (5, 6, 25):
            blink = code != 25
        elif code in (7, 27):
            reverse = code == 7
        elif 30 <= code <= 37 or 90 <= code <= 97:
            fg = code - 30 if code < 90 else code - 90 + 8
        elif 40 <= code <= 47 or 100 <= code <= 107:
            bg = code - 40 if code < 100 else code - 100 + 8
        elif code == 39:
            fg = None
        elif code == 49:
            bg = None
        elif code in (38, 48):
            colour, taken = _extended_colour(values, i)
            if colour is not None and code == 38:
                fg = colour
            elif colour is not None:
                bg = colour
            i += taken
        i += 1
    return fg, bg, bold, blink, reverse
