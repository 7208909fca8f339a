"""A small terminal emulator that replays what a program sent into the picture a terminal
shows, and the least number of bytes that could bring one picture to the next.

The emulator knows the sequences of xterm that full-screen programs use: cursor addressing
and movement, erasing, inserting characters, SGR colours and attributes, the line-drawing
character set, automatic margins with the delayed wrap, insert mode. Others are skipped.

The least bytes (`least_bytes`) model a renderer that knows both pictures and xterm's strings
and writes in reading order: it writes the cells that look different (a blank only by its
background) as UTF-8, erases blank runs with ECH or EL where that and the way on from the
cursor it leaves are shorter, reaches each run of changed cells with the shortest cursor movement
(absolute, relative, or writing on over unchanged cells) and changes attributes with the
shortest SGR between consecutive cells it writes; it may also clear the screen first.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
import sgr  # noqa: E402  (found through the path above)

DEFAULT = sgr.DEFAULT  # foreground, background, bold, blink, reverse

LINE_DRAWING = dict(zip("`afgjklmnopqrstuvwxyz{|}~",
                        "◆▒°±┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))
_CSI = re.compile(rb"\x1b\[([?>=]?)([0-9;:]*)([ -/]*)([@-~])")


class Terminal:
    def __init__(self, rows=25, columns=80):
        self.rows, self.columns = rows, columns
        self.cells = [[(" ", DEFAULT)] * columns for _ in range(rows)]
        self.row = self.column = 0
        self.pending_wrap = False
        self.pen = DEFAULT
        self.auto_margin = True
        self.insert_mode = False
        self.g0_lines = self.g1_lines = False
        self.shifted_out = False
        self.bells = 0
        self.cursor_visible = True
        self.rest = b""

    # --- input --------------------------------------------------------------------------------

    def feed(self, data):
        data = self.rest + data
        self.rest = b""
        i = 0
        while i < len(data):
            byte = data[i]
            if byte == 0x1B:
                used = self._escape(data, i)
                if used == 0:
                    self.rest = data[i:]
                    return
                i += used
            elif byte < 0x20 or byte == 0x7F:
                self._control(byte)
                i += 1
            else:
                length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
                if i + length > len(data):
                    self.rest = data[i:]
                    return
                self._print(data[i:i + length].decode("utf-8", "replace"))
                i += length

    def picture(self):
        return [list(row) for row in self.cells]

    def state(self):
        """What a renderer must bring about besides the cells: the cursor (row, column from 0;
        None while it waits at the margin to wrap), whether it is shown, the attributes."""
        cursor = None if self.pending_wrap else (self.row, self.column)
        return cursor, self.cursor_visible, self.pen

    # --- the parts ----------------------------------------------------------------------------

    def _control(self, byte):
        if byte == 0x07:
            self.bells += 1
        elif byte == 0x08:
            self._move_to(self.row, max(self.column - 1, 0))
        elif byte == 0x0A:
            self.pending_wrap = False
            self._line_feed()
        elif byte == 0x0D:
            self._move_to(self.row, 0)
        elif byte == 0x0E:
            self.shifted_out = True
        elif byte == 0x0F:
            self.shifted_out = False

    def _escape(self, data, i):
        if i + 1 >= len(data):
            return 0
        second = data[i + 1]
        if second == ord("["):
            match = _CSI.match(data, i)
            if not match:
                return 0 if len(data) - i < 32 else 2
            self._csi(match.group(1), match.group(2).decode(), match.group(4).decode())
            return match.end() - i
        if second in b"()":
            if i + 2 >= len(data):
                return 0
            lines = data[i + 2] == ord("0")
            if second == ord("("):
                self.g0_lines = lines
            else:
                self.g1_lines = lines
            return 3
        if second == ord("M"):  # reverse index
            self._move_to(max(self.row - 1, 0), self.column)
        return 2

    def _csi(self, private, parameters, final):
        values = [int(p) if p.isdigit() else 0 for p in re.split("[;:]", parameters)] \
            if parameters else []

        def arg(index, default=1):
            return values[index] if len(values) > index and values[index] else default

        if private == "?":
            if final in "hl" and 7 in values:
                self.auto_margin = final == "h"
            if final in "hl" and 25 in values:
                self.cursor_visible = final == "h"
            return
        if private:
            return
        if final in "Hf":
            self._move_to(arg(0) - 1, arg(1) - 1)
        elif final == "A":
            self._move_to(max(self.row - arg(0), 0), self.column)
        elif final == "B":
            self._move_to(min(self.row + arg(0), self.rows - 1), self.column)
        elif final == "C":
            self._move_to(self.row, min(self.column + arg(0), self.columns - 1))
        elif final == "D":
            self._move_to(self.row, max(self.column - arg(0), 0))
        elif final == "G":
            self._move_to(self.row, arg(0) - 1)
        elif final == "d":
            self._move_to(arg(0) - 1, self.column)
        elif final == "X":
            for column in range(self.column, min(self.column + arg(0), self.columns)):
                self.cells[self.row][column] = (" ", self._erased())
            self.pending_wrap = False
        elif final == "K":
            mode = arg(0, 0)
            span = range(self.column, self.columns) if mode == 0 else range(0, self.column + 1) \
                if mode == 1 else range(self.columns)
            for column in span:
                self.cells[self.row][column] = (" ", self._erased())
            self.pending_wrap = False
        elif final == "J":
            mode = arg(0, 0)
            rows = range(self.row + 1, self.rows) if mode == 0 else range(0, self.row) \
                if mode == 1 else range(self.rows)
            for row in rows:
                self.cells[row] = [(" ", self._erased())] * self.columns
            if mode != 2:
                self._csi("", str(mode), "K")
        elif final == "@":
            row = self.cells[self.row]
            count = min(arg(0), self.columns - self.column)
            row[self.column:] = ([(" ", self._erased())] * count + row[self.column:])[
                :self.columns - self.column]
            self.pending_wrap = False
        elif final in "hl" and 4 in values:
            self.insert_mode = final == "h"
        elif final == "m":
            self.pen = sgr.apply(values or [0], self.pen)

    def _erased(self):
        """The attributes of an erased cell: xterm keeps the background (bce)."""
        return (None, self.pen[1], False, False, False)

    def _move_to(self, row, column):
        self.row = min(max(row, 0), self.rows - 1)
        self.column = min(max(column, 0), self.columns - 1)
        self.pending_wrap = False

    def _line_feed(self):
        if self.row < self.rows - 1:
            self.row += 1
            return
        self.cells = self.cells[1:] + [[(" ", self._erased())] * self.columns]

    def _print(self, char):
        if (self.g1_lines if self.shifted_out else self.g0_lines):
            char = LINE_DRAWING.get(char, char)
        if self.pending_wrap and self.auto_margin:
            self.column = 0
            self._line_feed()
        self.pending_wrap = False
        row = self.cells[self.row]
        if self.insert_mode:
            row[self.column:] = ([(char, self.pen)] + row[self.column:])[:self.columns - self.column]
        else:
            row[self.column] = (char, self.pen)
        if self.column < self.columns - 1:
            self.column += 1
        elif self.auto_margin:
            self.pending_wrap = True


# --- the least bytes ----------------------------------------------------------------------------

def _look(cell):
    char, (fg, bg, bold, blink, reverse) = cell
    if char == " ":
        return (" ", bg, reverse)
    return (char, fg, bg, bold, blink, reverse)


def _sgr_bytes(current, wanted, blank):
    """Bytes of the shortest SGR from pen `current` (None: unknown) to one that shows a cell
    of pen `wanted`; for a blank only the background and reverse matter."""
    if current is not None:
        if blank and current[1] == wanted[1] and current[4] == wanted[4]:
            return 0, current
        if not blank and current == wanted:
            return 0, current
    if blank and current is not None:
        wanted = (current[0], wanted[1], current[2], current[3], wanted[4])
    fg, bg, bold, blink, reverse = wanted
    reset = current is None or any(was and not now for was, now in
                                   zip(current[2:], wanted[2:]))
    parameters = ["0"] if reset else []
    for on, code, was in ((bold, "1", None if reset else current[2]),
                          (blink, "5", None if reset else current[3]),
                          (reverse, "7", None if reset else current[4])):
        if on and not was:
            parameters.append(code)
    for colour, base, index in ((fg, 30, 0), (bg, 40, 1)):
        if colour is not None and (reset or current[index] != colour):
            parameters.append(str(base + colour) if colour < 8 else
                              str(base + 60 + colour - 8) if colour < 16 else
                              f"{base + 8};5;{colour}")
    return len("\x1b[" + ";".join(parameters) + "m"), wanted


def _move_bytes(after, start, target):
    """Bytes of the shortest movement of the cursor from `start` (None: unknown) to `target`,
    both (row, column) from 0; writing on over cells of `after` counts their bytes."""
    row, column = target
    cup = len(f"\x1b[{row + 1};{column + 1}H")
    if start is None:
        return 3 if target == (0, 0) else cup
    if start == target:
        return 0
    srow, scolumn = start

    def across(from_column):
        distance = column - from_column
        if distance == 0:
            return 0
        options = [len(f"\x1b[{column + 1}G")]
        if distance > 0:
            options.append(len(f"\x1b[{distance}C"))
            if distance <= 8:
                options.append(sum(len(c[0].encode()) for c in after[row][from_column:column]))
        else:
            options.append(min(-distance, len(f"\x1b[{-distance}D")))
        return min(options)

    down = row - srow
    vertical = 0 if down == 0 else min(
        len(f"\x1b[{row + 1}d"), len(f"\x1b[{abs(down)}{'B' if down > 0 else 'A'}"),
        down if 0 < down <= 8 else 3 * -down if -8 <= down < 0 else 99)
    return min(cup, vertical + min(across(scolumn), 1 + across(0)))


def _next_change(before, after, row, column):
    for r in range(row, len(after)):
        for c in range(column if r == row else 0, len(after[0])):
            if _look(before[r][c]) != _look(after[r][c]):
                return (r, c)
    return None


def _least_without_clear(before, after, cursor, pen, shown_cursor):
    rows, columns = len(after), len(after[0])
    total = 0
    position, wrap_to = cursor, None
    for r in range(rows):
        c = 0
        while c < columns:
            if _look(before[r][c]) == _look(after[r][c]):
                c += 1
                continue
            if wrap_to != (r, c):
                total += _move_bytes(after, position, (r, c))
            cell = after[r][c]
            blank = cell[0] == " "
            cost, pen = _sgr_bytes(pen, cell[1], blank)
            total += cost
            end = c + 1
            if blank:
                # The blanks of one background from here, up to the last that changes: written,
                # erased (ECH) or, where they reach the line's end, cleared (EL).
                stretch_end = c + 1
                while stretch_end < columns and after[r][stretch_end][0] == " " and \
                        after[r][stretch_end][1][1] == cell[1][1]:
                    if _look(before[r][stretch_end]) != _look(after[r][stretch_end]):
                        end = stretch_end + 1
                    stretch_end += 1
                count = end - c
                following = _next_change(before, after, r, end)
                written = (r, end) if end < columns else None
                wrapped = (r + 1, 0) if end == columns and r + 1 < rows else None

                def move_from(start, wrap=None):
                    if following is None or following in (start, wrap):
                        return 0
                    return _move_bytes(after, start, following)

                options = [(count + move_from(written, wrapped), count, written, wrapped),
                           (len(f"\x1b[{count}X") + move_from((r, c)),
                            len(f"\x1b[{count}X"), (r, c), None)]
                if stretch_end == columns:
                    options.append((3 + move_from((r, c)), 3, (r, c), None))
                _, cost, position, wrap_to = min(options)
                total += cost
                c = end
                continue
            total += len(cell[0].encode())
            position = (r, end) if end < columns else None
            wrap_to = (r + 1, 0) if end == columns and r + 1 < rows else None
            c = end
    if shown_cursor is not None:
        total += _move_bytes(after, position, shown_cursor)
    return total


def least_bytes(before, after, before_state, after_state):
    """The least bytes that bring a terminal showing `before` to show `after`; the states are
    those of Terminal.state() before and after."""
    cursor, visible, pen = before_state
    final_cursor, final_visible, _ = after_state
    shown_cursor = final_cursor if final_visible else None
    switch = len("\x1b[?25h") if visible != final_visible else 0
    best = _least_without_clear(before, after, cursor, pen, shown_cursor)
    backgrounds = {cell[1][1] for row in after for cell in row if cell[0] == " "}
    for background in backgrounds:
        cleared = [[(" ", (None, background, False, False, False))] * len(after[0])
                   for _ in after]
        sgr, cleared_pen = _sgr_bytes(pen, (7, background, False, False, False), True)
        clear = sgr + len("\x1b[H\x1b[2J")
        best = min(best, clear + _least_without_clear(cleared, after, (0, 0), cleared_pen,
                                                      shown_cursor))
    return best + switch
