#!/usr/bin/env python3
"""Writes the program's pictures that the control library names: the
frame-sequence clips of the animation control ("AVI" resources: a PNG strip
of frames side by side with the text entries "Frames" and "FrameInterval"),
the processing box's picture and the bitmaps of the dialog styling.

  controls/resources/animations/file_to_computer.png
      IDR_OCTRLP_FILE2COMPUTER_AVI: 16 frames of 96 x 48, 50 ms each: a
      document flies in an arc from a folder into a computer screen.
  controls/resources/bitmaps/processing_picture.bmp
      bitmap 206, 112 x 176: the side picture of the processing box.
  controls/resources/bitmaps/program_look/*.bmp (program_look.txt)
      136 the dialog background tile (64 x 64), 13062 and 13079 two more
      backgrounds, 260 the colour tab's picture (16 x 16 on light grey
      0xC0C0C0), and the 24 x 24 pane pictures of the image information
      box on magenta 0xFF00FF: 13082 image, 13083 series, 13084 study,
      13085 patient, 236 misc, 13086 calibration, 13071 images.
  main/databases/resources/bitmaps/*.bmp (database_pictures.txt)
      13059 the set-up heading picture (48 x 48 on magenta 0xFF00FF): a
      database drum with a green tick; 13133 and 13134 the up and down
      arrows of the database list (16 x 16 on magenta).
  main/annotations/resources/bitmaps/*.bmp (annotation_pictures.txt)
      13026 the font button's picture of the text label dialogs (16 x 16 on
      light grey 0xC0C0C0, the button's transparent colour): a dark "A"
      over a blue baseline. 13230 to 13232 the callout's frame-style buttons
      (32 x 24 on light grey): no frame, a bar facing the leader, a full frame.
  main/dicom_client/resources/animations/proxy_transfer.png
      AVI 13016: 12 frames of 120 x 40, 80 ms each: the proxy retrieval
      window's clip, packets running along a cable from a server cabinet
      into a workstation.
  main/dicom_client/resources/bitmaps/*.bmp (dicom_client_buttons.txt)
      the buttons of the DICOM client dialogs (16 x 16 on light grey
      0xC0C0C0, the buttons' transparent colour): 146 OK (a green tick),
      147 Cancel (a red cross), 1158 Verify (two stations joined, a green
      light between), 1163 Update (a sheet with a pencil), 13015 Delete (a
      waste bin), 1169 Add (a green plus), 225 Auto Discover (a magnifier).
  main/print_dialogs/resources/bitmaps/*.bmp (print_dialog_pictures.txt)
      the print and layout dialogs' buttons (32 x 32 on light grey): 165
      Print (a printer), 229 Auto Populate (a layout with a green arrow),
      264 Clear Associations (a layout crossed out), 234 Edit Layout (a
      layout with a pencil), 13022 Setup Printer, 1174 Select All (ticked
      rows); 263 the layout combo box's icon (16 x 16 on light grey) and
      13038 the text tile prompt's picture (32 x 32 on magenta).
  main/pages/resources/bitmaps/page_pictures/*.bmp (page_pictures.txt)
      the pages' buttons: 137 Go Back (a blue arrow, 32 x 32 on light grey),
      323 and 324 home (a house; 32 and 16 on magenta), 171 save (a disk
      with a green arrow, 32 on grey), 13080 delete (a bin, 32 on magenta),
      and the query and worklist pages' 24 x 24 buttons on light grey: 202
      Clear (a form struck out by a red cross), 316 recently used patients
      (a patient before a clock face).
  main/shell/resources/bitmaps/*.bmp (start_page_pictures.txt)
      the start page's buttons (48 x 48 on magenta 0xFF00FF, the buttons'
      transparent colour): 215 Advanced User Tools (a wrench over a
      cog), 135 Capture Images (a camera), 1177 View Images (a screen with
      a tooth), 13021 Start (a green triangle), 13046 Forward Images (an
      arrow into a server cabinet), 13068 Select Database (a database drum);
      and the tools list's pictures (32 x 32 on magenta): 193 log off, 24031
      links and other files, 24032 help files, 24033 mail, 24034 web, 24035
      folders, 13074 import, 13045 forward, 254 forwarding errors, 255
      images for forwarding, 13073 purge, 258 data correction, 13081 patient
      lists, 13087 monitor test pattern, 24022 image desktop, 24038
      discovery, 13032 audit trail, 13072 preferences.
  main/shell/resources/animations/start_page.png (start_page_clip.txt)
      AVI 153: 24 frames of 96 x 96, 60 ms each: the start page's clip, a
      white tooth that a bright sensor line sweeps down and back up, drawn
      on nothing (the page paints the clip's blue background under it).
  main/capture/resources/bitmaps/*.bmp (capture_pictures.txt)
      the capture and extension dialogs' pictures, on magenta 0xFF00FF, the
      lists' and buttons' transparent colour: 674 the capture script rows
      (16 x 16, a sheet with three blue steps), 24018 the filter rows
      (16 x 16, an orange funnel with a blue drop), 13025 the plug-ins'
      own picture where their file has no icon (32 x 32, a green puzzle
      piece), the buttons (32 x 32) 24019 New (a sheet with a green
      plus) and 13089 Delete (a sheet with a red cross), and the capture
      step boxes' entries (16 x 16) 239 modality (a film with a white
      tooth), 321 capture extension (a sensor with its cable) and 13052
      progression (three teeth in a row, the first blue).
  main/shell/resources/icons/program_icon.png (program_icon.txt)
      ICON 128, 32 x 32 with transparency: the program's window icon, a
      white tooth on a blue rounded square.
  platform/ui/tests/data/numbered_clip.png and
  controls/tests/data/numbered_clip.png
      12 frames of 8 x 8, 40 ms each, frame i solid red (20 i + 10, 0, i):
      tests read the frame shown from the colour.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def png(width, height, rows, texts):
    """rows: height lists of width (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    for key, value in texts:
        out += chunk(b"tEXt", key.encode("latin-1") + b"\x00" + value.encode("latin-1"))
    return out + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def bmp24(width, height, rows):
    stride = (width * 3 + 3) // 4 * 4
    pixels = b""
    for row in reversed(rows):
        line = bytes(c for r, g, b in row for c in (b, g, r))
        pixels += line + b"\x00" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + header + pixels


def strip(frames, width, height, interval):
    rows = [[px for frame in frames for px in frame[y]] for y in range(height)]
    return png(width * len(frames), height, rows, [("Frames", str(len(frames))), ("FrameInterval", str(interval))])


def canvas(width, height, colour=(0, 0, 0, 0)):
    return [[colour] * width for _ in range(height)]


def fill(picture, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(picture), y1)):
        for x in range(max(0, x0), min(len(picture[0]), x1)):
            picture[y][x] = colour


def file_to_computer():
    width, height, count = 96, 48, 16
    frames = []
    for i in range(count):
        f = canvas(width, height)
        # The folder at the left and the computer at the right.
        fill(f, 4, 24, 28, 42, (214, 170, 60, 255))
        fill(f, 4, 20, 14, 24, (214, 170, 60, 255))
        fill(f, 64, 12, 92, 34, (60, 60, 70, 255))
        fill(f, 67, 15, 89, 31, (90, 160, 230, 255))
        fill(f, 74, 34, 82, 38, (60, 60, 70, 255))
        fill(f, 68, 38, 88, 41, (60, 60, 70, 255))
        # The document on its arc, from the folder to the screen.
        t = i / (count - 1)
        x = int(12 + t * 62)
        y = int(24 - math.sin(t * math.pi) * 18)
        fill(f, x, y, x + 10, y + 13, (250, 250, 250, 255))
        for line in range(3):
            fill(f, x + 2, y + 3 + line * 3, x + 8, y + 4 + line * 3, (120, 120, 120, 255))
        frames.append(f)
    return strip(frames, width, height, 50)


def processing_picture():
    width, height = 112, 176
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            shade = int(80 + 120 * y / height)
            row.append((40, shade // 2 + 40, shade + 40 if shade + 40 < 256 else 255))
        rows.append(row)
    # A light sheet with a corner folded, standing for the images at work.
    for y in range(40, 136):
        for x in range(24, 88):
            if not (x > 72 and y < 40 + (x - 72)):
                rows[y][x] = (245, 245, 245)
    for line in range(6):
        for x in range(32, 80):
            rows[60 + line * 12][x] = (150, 150, 160)
    return bmp24(width, height, rows)


def numbered_clip():
    frames = [[[(20 * i + 10, 0, i, 255)] * 8 for _ in range(8)] for i in range(12)]
    return strip(frames, 8, 8, 40)


MAGENTA = (255, 0, 255)


def icon(draw):
    rows = [[MAGENTA] * 24 for _ in range(24)]

    def box(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                rows[y][x] = colour

    draw(box)
    return bmp24(24, 24, rows)


def program_look():
    tile = []
    for y in range(64):
        row = []
        for x in range(64):
            # A quiet diagonal weave in the dialog's light blue-grey.
            v = 232 + (6 if (x + y) % 16 < 8 else 0) - (4 if (x - y) % 32 == 0 else 0)
            row.append((v - 8, v - 2, v + 4 if v + 4 < 256 else 255))
        tile.append(row)
    band = [[(0x37 + x // 8, 0x8A + x // 16, 0xDB) for x in range(64)] for _ in range(64)]
    dark = [[(30 + y, 50 + y, 90 + y) for x in range(64)] for y in range(64)]
    tab = [[(192, 192, 192)] * 16 for _ in range(16)]
    for y in range(3, 13):
        for x in range(3, 13):
            tab[y][x] = (255, 255, 255) if (x + y) % 4 else (0xDB, 0x8A, 0x37)
    white, grey, blue, skin, gold = (250, 250, 250), (120, 120, 130), (40, 100, 200), (230, 190, 150), (220, 170, 40)
    pictures = {
        136: bmp24(64, 64, tile),
        13062: bmp24(64, 64, band),
        13079: bmp24(64, 64, dark),
        260: bmp24(16, 16, tab),
        13082: icon(lambda b: (b(3, 4, 21, 20, grey), b(5, 6, 19, 18, (20, 20, 20)), b(8, 9, 15, 16, white))),
        13083: icon(lambda b: (b(2, 2, 14, 14, grey), b(6, 6, 18, 18, white), b(10, 10, 22, 22, blue))),
        13084: icon(lambda b: (b(4, 3, 20, 21, white), b(6, 7, 18, 8, grey), b(6, 11, 18, 12, grey),
                               b(6, 15, 14, 16, grey))),
        13085: icon(lambda b: (b(8, 3, 16, 11, skin), b(5, 12, 19, 22, blue))),
        236: icon(lambda b: (b(3, 10, 7, 14, gold), b(10, 10, 14, 14, gold), b(17, 10, 21, 14, gold))),
        13086: icon(lambda b: (b(2, 10, 22, 14, gold), *(b(x, 7, x + 1, 10, (20, 20, 20)) for x in range(3, 22, 3)))),
        13071: icon(lambda b: (b(2, 4, 11, 11, grey), b(13, 4, 22, 11, grey), b(2, 13, 11, 20, grey),
                               b(13, 13, 22, 20, grey))),
    }
    description = ["# The pictures of the dialog styling, written by tools/make_program_pictures.py;",
                   "# a program that uses the styling functions includes this description."]
    for number, data in pictures.items():
        name = f"program_look/picture_{number}.bmp"
        write(f"controls/resources/bitmaps/{name}", data)
        description.append(f"BINARY BITMAP {number} {name}")
    write("controls/resources/bitmaps/program_look.txt", ("\n".join(description) + "\n").encode())


def database_pictures():
    size = 48
    rows = [[MAGENTA] * size for _ in range(size)]
    drum, rim, tick = (70, 120, 190), (150, 190, 235), (40, 170, 60)
    # Three stacked discs of a database drum, each a lit top rim over its body.
    for top in (6, 18, 30):
        for y in range(top, top + 12):
            for x in range(6, 34):
                dx = (x - 19.5) / 14.0
                if dx * dx <= 1.0:
                    rows[y][x] = rim if y < top + 3 else drum
    # The tick at the lower right: confirmed.
    strokes = [(26 + i, 34 + i) for i in range(8)] + [(33 + i, 41 - i) for i in range(13)]
    for x, y in strokes:
        for w in range(3):
            rows[y][min(size - 1, x + w)] = tick
    description = ["# The pictures of the database dialogs, written by tools/make_program_pictures.py;",
                   "# a program that shows those dialogs includes this description."]
    def arrow(up):
        picture = [[MAGENTA] * 16 for _ in range(16)]
        for y in range(3, 13):
            half = (y - 3) // 2 if up else (12 - y) // 2
            for x in range(8 - half - 1, 8 + half + 1):
                picture[y][x] = (40, 80, 160)
        return bmp24(16, 16, picture)

    for number, data in {13059: bmp24(size, size, rows), 13133: arrow(True), 13134: arrow(False)}.items():
        name = f"database_pictures/picture_{number}.bmp"
        write(f"main/databases/resources/bitmaps/{name}", data)
        description.append(f"BINARY BITMAP {number} {name}")
    write("main/databases/resources/bitmaps/database_pictures.txt", ("\n".join(description) + "\n").encode())


def annotation_pictures():
    picture = [[(192, 192, 192)] * 16 for _ in range(16)]
    ink, line = (20, 20, 20), (40, 100, 200)
    # The letter A: two slanted strokes meeting at the top, and its bar.
    for y in range(2, 12):
        half = (y - 2) // 2
        for x in (7 - half, 8 + half):
            picture[y][x] = ink
    for x in range(5, 11):
        picture[8][x] = ink
    for x in range(2, 14):
        picture[13][x] = line
        picture[14][x] = line
    name = "annotation_pictures/picture_13026.bmp"
    write(f"main/annotations/resources/bitmaps/{name}", bmp24(16, 16, picture))
    description = ["# The pictures of the label dialogs, written by tools/make_program_pictures.py;",
                   "# a program that shows those dialogs includes this description.",
                   f"BINARY BITMAP 13026 {name}"]
    # The callout's frame styles (32 x 24 on light grey): a text box with a
    # leader from below-left, framed not at all, by a bar on the side facing
    # the leader, or all round.
    for number, style in ((13230, 0), (13231, 1), (13232, 2)):
        frame = [[(192, 192, 192)] * 32 for _ in range(24)]
        ink, paper = (0, 0, 128), (255, 255, 255)
        for y in range(4, 14):
            for x in range(10, 29):
                frame[y][x] = paper
        for x in range(13, 26):  # two lines of text
            if x % 3:
                frame[7][x] = (60, 60, 60)
                frame[10][x] = (60, 60, 60)
        for i in range(8):  # the leader, from the target up to the box
            frame[22 - i][3 + i] = ink
        if style == 1:
            for y in range(4, 14):
                frame[y][8] = ink
                frame[y][7] = ink
        elif style == 2:
            for x in range(9, 30):
                frame[3][x] = ink
                frame[14][x] = ink
            for y in range(3, 15):
                frame[y][9] = ink
                frame[y][29] = ink
        name = f"annotation_pictures/picture_{number}.bmp"
        write(f"main/annotations/resources/bitmaps/{name}", bmp24(32, 24, frame))
        description.append(f"BINARY BITMAP {number} {name}")
    write("main/annotations/resources/bitmaps/annotation_pictures.txt", ("\n".join(description) + "\n").encode())


def dicom_client_buttons():
    grey = (192, 192, 192)
    green, red, ink, blue, paper, gold = (30, 150, 50), (200, 30, 30), (40, 40, 50), (40, 100, 200), \
        (250, 250, 250), (220, 160, 40)

    def picture(draw):
        rows = [[grey] * 16 for _ in range(16)]

        def dot(x, y, colour):
            if 0 <= x < 16 and 0 <= y < 16:
                rows[y][x] = colour

        def box(x0, y0, x1, y1, colour):
            for y in range(y0, y1):
                for x in range(x0, x1):
                    dot(x, y, colour)

        draw(dot, box)
        return bmp24(16, 16, rows)

    def tick(dot, box):
        for i in range(4):
            box(2 + i, 8 + i, 4 + i, 10 + i, green)
        for i in range(8):
            box(6 + i, 10 - i, 8 + i, 12 - i, green)

    def cross(dot, box):
        for i in range(11):
            box(2 + i, 2 + i, 4 + i, 4 + i, red)
            box(12 - i, 2 + i, 14 - i, 4 + i, red)

    def verify(dot, box):
        for left in (1, 10):
            box(left, 4, left + 5, 9, ink)
            box(left + 1, 5, left + 4, 8, blue)
            box(left + 1, 10, left + 4, 11, ink)
        box(6, 6, 10, 7, ink)
        box(6, 12, 10, 15, green)

    def update(dot, box):
        box(2, 1, 11, 15, ink)
        box(3, 2, 10, 14, paper)
        for line in range(4):
            box(4, 4 + line * 2, 9, 5 + line * 2, (150, 150, 160))
        for i in range(7):
            box(8 + i // 2 + i % 2, 13 - i, 10 + i // 2 + i % 2, 14 - i, gold)

    def bin_(dot, box):
        box(3, 3, 13, 5, ink)
        box(6, 1, 10, 3, ink)
        box(4, 5, 12, 15, ink)
        for x in (6, 8, 10):
            box(x, 7, x + 1, 13, (150, 150, 160))

    def plus(dot, box):
        box(6, 2, 10, 14, green)
        box(2, 6, 14, 10, green)

    def magnifier(dot, box):
        for y in range(16):
            for x in range(16):
                d = (x - 6.5) ** 2 + (y - 6.5) ** 2
                if 12 <= d <= 25:
                    dot(x, y, ink)
                elif d < 12:
                    dot(x, y, (170, 210, 245))
        for i in range(4):
            box(10 + i, 10 + i, 12 + i, 12 + i, gold)

    pictures = {146: tick, 147: cross, 1158: verify, 1163: update, 13015: bin_, 1169: plus, 225: magnifier}
    description = ["# The button pictures of the DICOM client dialogs, written by",
                   "# tools/make_program_pictures.py; a program that shows those dialogs",
                   "# includes this description."]
    for number, draw in pictures.items():
        name = f"dicom_client_buttons/picture_{number}.bmp"
        write(f"main/dicom_client/resources/bitmaps/{name}", picture(draw))
        description.append(f"BINARY BITMAP {number} {name}")
    write("main/dicom_client/resources/bitmaps/dicom_client_buttons.txt", ("\n".join(description) + "\n").encode())


def page_pictures():
    """The retrieved-images page's leave, home-or-back and delete-target pictures, and the
    query and worklist pages' clear and recent-patients buttons."""
    grey, magenta = (192, 192, 192), (255, 0, 255)
    ink, blue, green, red, paper, roof = (40, 40, 50), (40, 100, 200), (30, 150, 50), (200, 30, 30), \
        (250, 250, 250), (170, 60, 40)

    def picture(size, ground, draw):
        rows = [[ground] * size for _ in range(size)]

        def box(x0, y0, x1, y1, colour):
            for y in range(max(0, y0), min(size, y1)):
                for x in range(max(0, x0), min(size, x1)):
                    rows[y][x] = colour

        draw(box)
        return bmp24(size, size, rows)

    def back_arrow(box):
        box(12, 13, 28, 19, blue)
        for i in range(10):
            box(3 + i, 16 - i, 5 + i, 16 + i, blue)

    def house(box):
        for i in range(12):
            box(16 - i - 1, 4 + i, 16 + i + 1, 5 + i, roof)
        box(7, 16, 25, 28, paper)
        box(7, 16, 8, 28, ink)
        box(24, 16, 25, 28, ink)
        box(7, 27, 25, 28, ink)
        box(14, 20, 18, 27, ink)

    def small_house_and_arrow(box):
        for i in range(5):
            box(11 - i, 2 + i, 12 + i, 3 + i, roof)
        box(8, 7, 15, 13, paper)
        box(0, 9, 6, 11, blue)
        for i in range(3):
            box(i, 10 - i, i + 1, 10 + i + 1, blue)

    def disk_and_arrow(box):
        box(4, 4, 22, 24, ink)
        box(7, 5, 19, 12, paper)
        box(8, 16, 18, 23, (150, 150, 160))
        box(16, 25, 28, 29, green)
        for i in range(5):
            box(24 + i - 4, 22 + i, 26 + i - 4, 32 - i, green)

    def bin_(box):
        box(8, 6, 24, 9, ink)
        box(13, 3, 19, 6, ink)
        box(9, 9, 23, 29, ink)
        for x in (12, 15, 18):
            box(x, 11, x + 2, 27, (150, 150, 160))
        box(21, 3, 27, 5, red)

    def cleared_form(box):
        # A form whose typed lines a red cross strikes out.
        box(4, 2, 18, 22, paper)
        for y in (2, 21):
            box(4, y, 18, y + 1, ink)
        for x in (4, 17):
            box(x, 2, x + 1, 22, ink)
        for y in (6, 10, 14):
            box(7, y, 15, y + 2, blue)
        for i in range(11):
            box(9 + i, 10 + i, 12 + i, 12 + i, red)
            box(19 - i, 10 + i, 22 - i, 12 + i, red)

    def recent_patient(box):
        # A patient's head and shoulders before a clock face.
        for y in range(0, 18):
            for x in range(6, 24):
                distance = (x - 15) ** 2 + (y - 8) ** 2
                if distance <= 36:
                    box(x, y, x + 1, y + 1, paper)
                elif distance <= 56:
                    box(x, y, x + 1, y + 1, ink)
        box(14, 4, 16, 9, ink)
        box(14, 7, 19, 9, ink)
        for y in range(8, 24):
            for x in range(0, 15):
                if (x - 7) ** 2 + (y - 12) ** 2 <= 10 or (y >= 17 and (x - 7) ** 2 + (y - 24) ** 2 <= 42):
                    box(x, y, x + 1, y + 1, blue)

    pictures = {137: (32, grey, back_arrow), 323: (32, magenta, house), 324: (16, magenta, small_house_and_arrow),
                171: (32, grey, disk_and_arrow), 13080: (32, magenta, bin_), 202: (24, grey, cleared_form),
                316: (24, grey, recent_patient)}
    description = ["# The pictures of the pages, written by",
                   "# tools/make_program_pictures.py; a program that shows the page includes",
                   "# this description."]
    for number, (size, ground, draw) in pictures.items():
        name = f"page_pictures/picture_{number}.bmp"
        write(f"main/pages/resources/bitmaps/{name}", picture(size, ground, draw))
        description.append(f"BINARY BITMAP {number} {name}")
    write("main/pages/resources/bitmaps/page_pictures.txt", ("\n".join(description) + "\n").encode())


def print_dialog_pictures():
    """The buttons and list icons of the print and layout dialogs (32 x 32 on
    light grey, the buttons' transparent colour; 263 the layout combo box's
    16 x 16 icon and 13038 the text tile prompt's 32 x 32 picture on
    magenta)."""
    grey, magenta = (192, 192, 192), (255, 0, 255)
    ink, blue, green, red, paper = (40, 40, 50), (40, 100, 200), (30, 150, 50), (200, 30, 30), (250, 250, 250)
    tile, tile2 = (120, 160, 220), (170, 200, 240)

    def picture(size, ground, draw):
        rows = [[ground] * size for _ in range(size)]

        def box(x0, y0, x1, y1, colour):
            for y in range(max(0, y0), min(size, y1)):
                for x in range(max(0, x0), min(size, x1)):
                    rows[y][x] = colour

        draw(box)
        return bmp24(size, size, rows)

    def printer(box):
        box(9, 3, 23, 12, paper)
        box(4, 12, 28, 24, ink)
        box(6, 14, 26, 22, (90, 90, 100))
        box(9, 20, 23, 30, paper)
        box(11, 23, 21, 24, ink)
        box(11, 26, 19, 27, ink)
        box(23, 15, 25, 17, green)

    def layout_grid(box):
        box(3, 3, 29, 29, ink)
        box(4, 4, 28, 28, paper)
        box(6, 6, 15, 15, tile)
        box(17, 6, 26, 15, tile2)
        box(6, 17, 15, 26, tile2)
        box(17, 17, 26, 26, tile)

    def auto_populate(box):
        layout_grid(box)
        for i in range(6):
            box(20 + i, 20 + i, 30, 21 + i, green)

    def clear(box):
        layout_grid(box)
        for i in range(22):
            box(5 + i, 5 + i, 8 + i, 7 + i, red)
            box(5 + i, 25 - i, 8 + i, 27 - i, red)

    def edit_layout(box):
        layout_grid(box)
        for i in range(14):
            box(14 + i, 28 - i - 3, 17 + i, 28 - i, blue)

    def small_layout(box):
        box(1, 1, 15, 15, ink)
        box(2, 2, 14, 14, paper)
        box(3, 3, 8, 8, tile)
        box(9, 3, 13, 8, tile2)
        box(3, 9, 13, 13, tile2)

    def text_tile(box):
        box(3, 8, 29, 24, ink)
        box(4, 9, 28, 23, paper)
        box(7, 12, 10, 20, ink)
        box(6, 12, 11, 13, ink)
        box(13, 15, 25, 16, ink)
        box(13, 18, 22, 19, ink)

    def setup_printer(box):
        printer(box)
        box(22, 22, 31, 31, blue)
        box(25, 25, 28, 28, grey)

    def select_all(box):
        for y in (5, 13, 21):
            box(4, y, 10, y + 6, ink)
            box(5, y + 1, 9, y + 5, paper)
            box(6, y + 2, 8, y + 4, green)
            box(13, y + 2, 28, y + 4, ink)

    pictures = {165: (32, grey, printer), 229: (32, grey, auto_populate), 264: (32, grey, clear),
                234: (32, grey, edit_layout), 263: (16, grey, small_layout), 13038: (32, magenta, text_tile),
                13022: (32, grey, setup_printer), 1174: (32, grey, select_all)}
    description = ["# The pictures of the print and layout dialogs, written by",
                   "# tools/make_program_pictures.py; a program that shows the dialogs includes",
                   "# this description."]
    for number, (size, ground, draw) in pictures.items():
        name = f"print_dialog_pictures/picture_{number}.bmp"
        write(f"main/print_dialogs/resources/bitmaps/{name}", picture(size, ground, draw))
        description.append(f"BINARY BITMAP {number} {name}")
    write("main/print_dialogs/resources/bitmaps/print_dialog_pictures.txt", ("\n".join(description) + "\n").encode())


def capture_pictures():
    """The rows' and buttons' pictures of the capture and extension dialogs."""
    magenta = (255, 0, 255)
    ink, blue, green, red, paper, orange = (40, 40, 50), (40, 100, 200), (30, 150, 50), (200, 30, 30), \
        (250, 250, 250), (235, 130, 20)

    def picture(size, draw):
        rows = [[magenta] * size for _ in range(size)]

        def box(x0, y0, x1, y1, colour):
            for y in range(max(0, y0), min(size, y1)):
                for x in range(max(0, x0), min(size, x1)):
                    rows[y][x] = colour

        draw(box)
        return bmp24(size, size, rows)

    def script(box):
        box(2, 1, 14, 15, ink)
        box(3, 2, 13, 14, paper)
        for step in range(3):
            box(4, 3 + step * 4, 7, 6 + step * 4, blue)
            box(8, 4 + step * 4, 12, 5 + step * 4, (150, 150, 160))

    def funnel(box):
        for i in range(7):
            box(1 + i, 2 + i, 15 - i, 3 + i, orange)
        box(7, 9, 9, 13, orange)
        box(7, 13, 9, 15, blue)

    def puzzle(box):
        box(4, 8, 26, 28, green)
        box(12, 3, 18, 8, green)
        box(26, 15, 31, 21, green)
        box(4, 8, 26, 9, ink)
        box(4, 27, 26, 28, ink)

    def sheet(box):
        box(5, 2, 23, 30, ink)
        box(6, 3, 22, 29, paper)
        for line in range(4):
            box(8, 7 + line * 4, 20, 8 + line * 4, (150, 150, 160))

    def new(box):
        sheet(box)
        box(21, 14, 25, 30, green)
        box(15, 20, 31, 24, green)

    def delete(box):
        sheet(box)
        for i in range(12):
            box(16 + i, 16 + i, 19 + i, 19 + i, red)
            box(28 - i, 16 + i, 31 - i, 19 + i, red)

    def tooth(box, x, y, colour):
        box(x, y, x + 4, y + 4, colour)
        box(x, y + 4, x + 1, y + 7, colour)
        box(x + 3, y + 4, x + 4, y + 7, colour)

    def film(box):
        box(1, 1, 15, 15, ink)
        box(2, 2, 14, 14, (70, 70, 80))
        tooth(box, 6, 4, paper)

    def sensor(box):
        box(1, 3, 11, 13, (150, 150, 160))
        box(3, 5, 9, 11, blue)
        box(11, 7, 16, 9, ink)

    def teeth(box):
        tooth(box, 1, 4, blue)
        tooth(box, 6, 4, (150, 150, 160))
        tooth(box, 11, 4, (150, 150, 160))
        box(0, 13, 16, 14, ink)

    pictures = {674: (16, script), 24018: (16, funnel), 13025: (32, puzzle), 24019: (32, new), 13089: (32, delete),
                239: (16, film), 321: (16, sensor), 13052: (16, teeth)}
    description = ["# The pictures of the capture and extension dialogs, written by",
                   "# tools/make_program_pictures.py; a program that shows those dialogs",
                   "# includes this description."]
    for number, (size, draw) in pictures.items():
        name = f"capture_pictures/picture_{number}.bmp"
        write(f"main/capture/resources/bitmaps/{name}", picture(size, draw))
        description.append(f"BINARY BITMAP {number} {name}")
    write("main/capture/resources/bitmaps/capture_pictures.txt", ("\n".join(description) + "\n").encode())


def tools_list_pictures():
    size = 32
    ink, steel, gold, green, blue, white, red, brown, glass = (40, 40, 50), (140, 150, 165), (225, 170, 40), \
        (40, 170, 60), (40, 100, 200), (250, 250, 250), (200, 40, 40), (140, 90, 50), (120, 190, 240)

    def picture(draw):
        rows = [[MAGENTA] * size for _ in range(size)]

        def box(x0, y0, x1, y1, colour):
            for y in range(max(0, y0), min(size, y1)):
                for x in range(max(0, x0), min(size, x1)):
                    rows[y][x] = colour

        def disc(cx, cy, r0, r1, colour):
            for y in range(size):
                for x in range(size):
                    if r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1:
                        rows[y][x] = colour

        def arrow_right(x0, y, length, colour):
            box(x0, y - 3, x0 + length - 6, y + 3, colour)
            for i in range(8):
                box(x0 + length - 8 + i, y - 7 + i, x0 + length - 7 + i, y + 8 - i, colour)

        draw(box, disc, arrow_right)
        return bmp24(size, size, rows)

    def sheet(box):
        box(6, 3, 26, 29, ink)
        box(7, 4, 25, 28, white)
        for line in range(5):
            box(10, 9 + line * 4, 22, 10 + line * 4, steel)

    def monitor(box, inner):
        box(2, 4, 30, 24, ink)
        box(4, 6, 28, 22, inner)
        box(13, 24, 19, 27, ink)
        box(8, 27, 24, 29, ink)

    def cog(box, disc, colour):
        disc(16, 16, 5, 10, colour)
        for x0, y0, x1, y1 in ((13, 2, 19, 8), (13, 24, 19, 30), (2, 13, 8, 19), (24, 13, 30, 19)):
            box(x0, y0, x1, y1, colour)

    drawings = {
        193: lambda b, d, a: (b(4, 3, 18, 29, brown), b(14, 15, 16, 18, gold), a(14, 16, 17, green)),
        24031: lambda b, d, a: (sheet(b), d(22, 22, 3, 5, blue), d(16, 22, 3, 5, blue)),
        24032: lambda b, d, a: (d(16, 16, 0, 13, blue), b(13, 7, 19, 10, white), b(17, 10, 19, 16, white),
                                b(14, 15, 18, 18, white), b(14, 21, 18, 25, white)),
        24033: lambda b, d, a: (b(2, 7, 30, 25, ink), b(3, 8, 29, 24, white),
                                *(b(3 + i, 8 + i // 2, 5 + i, 10 + i // 2, steel) for i in range(0, 13)),
                                *(b(27 - i, 8 + i // 2, 29 - i, 10 + i // 2, steel) for i in range(0, 13))),
        24034: lambda b, d, a: (d(16, 16, 0, 13, blue), b(8, 8, 15, 14, green), b(17, 17, 25, 24, green),
                                b(18, 6, 22, 10, green)),
        24035: lambda b, d, a: (b(3, 8, 13, 12, gold), b(3, 11, 29, 27, gold), b(3, 11, 29, 13, (250, 215, 120))),
        13074: lambda b, d, a: (b(4, 22, 28, 29, steel), b(13, 2, 19, 14, blue),
                                *(b(8 + i, 14 + i, 24 - i, 15 + i, blue) for i in range(8))),
        13045: lambda b, d, a: a(3, 16, 26, blue),
        254: lambda b, d, a: (*(b(16 - i // 2 - 1, 3 + i, 16 + i // 2 + 1, 4 + i, red) for i in range(26)),
                              b(15, 10, 17, 21, white), b(15, 23, 17, 26, white)),
        255: lambda b, d, a: tuple(c for row in range(4) for c in (b(3, 5 + row * 6, 8, 10 + row * 6, blue),
                                                                   b(11, 6 + row * 6, 29, 9 + row * 6, ink))),
        13073: lambda b, d, a: (b(6, 5, 26, 8, ink), b(12, 2, 20, 5, ink), b(8, 8, 24, 30, ink),
                                *(b(x, 11, x + 2, 27, steel) for x in (11, 15, 19))),
        258: lambda b, d, a: (sheet(b), *(b(14 + i, 26 - i, 18 + i, 28 - i, gold) for i in range(14))),
        13081: lambda b, d, a: (d(10, 9, 0, 6, (230, 190, 150)), b(3, 16, 17, 29, blue),
                                *(b(19, 8 + r * 6, 30, 11 + r * 6, ink) for r in range(4))),
        13087: lambda b, d, a: (monitor(b, white), *(b(4 + i * 6, 6, 10 + i * 6, 22, (60 * i, 60 * i, 60 * i))
                                                     for i in range(4))),
        24022: lambda b, d, a: (monitor(b, glass), b(7, 14, 25, 22, green), d(22, 10, 0, 3, gold)),
        24038: lambda b, d, a: (d(13, 13, 7, 10, ink), d(13, 13, 0, 7, glass),
                                *(b(20 + i, 20 + i, 24 + i, 24 + i, gold) for i in range(7))),
        13032: lambda b, d, a: (d(16, 12, 5, 8, steel), b(6, 14, 26, 29, gold), b(15, 19, 17, 25, ink)),
        13072: lambda b, d, a: cog(b, d, steel),
    }
    return {number: picture(draw) for number, draw in drawings.items()}


def program_icon():
    size = 32
    rows = canvas(size, size)
    blue, white, shade = (30, 90, 190, 255), (250, 250, 250, 255), (200, 210, 225, 255)
    for y in range(size):
        for x in range(size):
            # A square with corners rounded by 6 pixels.
            cx = min(max(x, 6), size - 7)
            cy = min(max(y, 6), size - 7)
            if (x - cx) ** 2 + (y - cy) ** 2 <= 36:
                rows[y][x] = blue
    # The crown of a molar and its two roots.
    fill(rows, 8, 6, 24, 18, white)
    fill(rows, 9, 5, 15, 6, white)
    fill(rows, 17, 5, 23, 6, white)
    fill(rows, 8, 18, 13, 27, white)
    fill(rows, 19, 18, 24, 27, white)
    fill(rows, 13, 18, 19, 21, white)
    fill(rows, 10, 14, 22, 15, shade)
    write("main/shell/resources/icons/program_icon.png", png(size, size, rows, []))
    write("main/shell/resources/icons/program_icon.txt",
          b"# The program's window icon, written by tools/make_program_pictures.py; the\n"
          b"# program's dialogs take the first icon of its resources.\n"
          b"BINARY ICON 128 program_icon.png\n")


def start_page_pictures():
    size = 48
    ink, steel, gold, green, blue, white, glass = (40, 40, 50), (140, 150, 165), (225, 170, 40), (40, 170, 60), \
        (40, 100, 200), (250, 250, 250), (120, 190, 240)

    def picture(draw):
        rows = [[MAGENTA] * size for _ in range(size)]

        def dot(x, y, colour):
            if 0 <= x < size and 0 <= y < size:
                rows[y][x] = colour

        def box(x0, y0, x1, y1, colour):
            for y in range(y0, y1):
                for x in range(x0, x1):
                    dot(x, y, colour)

        def disc(cx, cy, r0, r1, colour):
            for y in range(size):
                for x in range(size):
                    if r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1:
                        dot(x, y, colour)

        draw(dot, box, disc)
        return bmp24(size, size, rows)

    def tools(dot, box, disc):
        disc(30, 30, 8, 14, gold)
        for x0, y0 in ((28, 13), (28, 43), (13, 28), (43, 28)):
            box(x0 - 1, y0 - 3, x0 + 5, y0 + 3, gold)
        for i in range(30):
            box(4 + i, 6 + i, 10 + i, 10 + i, steel)
        disc(7, 7, 0, 6, steel)
        box(3, 3, 8, 8, MAGENTA)

    def camera(dot, box, disc):
        box(4, 14, 44, 40, ink)
        box(16, 8, 32, 14, ink)
        box(36, 17, 41, 21, gold)
        disc(24, 27, 0, 10, steel)
        disc(24, 27, 0, 7, glass)

    def view(dot, box, disc):
        box(3, 5, 45, 35, ink)
        box(6, 8, 42, 32, (20, 20, 30))
        box(18, 10, 31, 22, white)
        box(18, 22, 22, 30, white)
        box(27, 22, 31, 30, white)
        box(20, 38, 28, 41, ink)
        box(12, 41, 36, 44, ink)

    def start(dot, box, disc):
        for y in range(6, 42):
            half = 18 - abs(y - 24)
            box(12, y, 12 + half * 2 + 1, y + 1, green)

    def forward(dot, box, disc):
        box(30, 4, 46, 44, ink)
        for slot in range(4):
            box(33, 8 + slot * 9, 43, 12 + slot * 9, steel)
            box(40, 9 + slot * 9, 42, 11 + slot * 9, green)
        box(2, 20, 18, 28, blue)
        for y in range(12, 36):
            half = 12 - abs(y - 24)
            box(18, y, 18 + half + 1, y + 1, blue)

    def database(dot, box, disc):
        for top in (6, 18, 30):
            for y in range(top, top + 12):
                for x in range(8, 40):
                    dx = (x - 23.5) / 16.0
                    if dx * dx <= 1.0:
                        dot(x, y, (250, 215, 120) if y < top + 3 else gold)

    pictures = {215: tools, 135: camera, 1177: view, 13021: start, 13046: forward, 13068: database}
    description = ["# The start page's button and tools list pictures, written by",
                   "# tools/make_program_pictures.py; a program that shows the start page",
                   "# includes this description."]
    for number, draw in pictures.items():
        name = f"start_page_pictures/picture_{number}.bmp"
        write(f"main/shell/resources/bitmaps/{name}", picture(draw))
        description.append(f"BINARY BITMAP {number} {name}")
    for number, data in tools_list_pictures().items():
        name = f"start_page_pictures/picture_{number}.bmp"
        write(f"main/shell/resources/bitmaps/{name}", data)
        description.append(f"BINARY BITMAP {number} {name}")
    write("main/shell/resources/bitmaps/start_page_pictures.txt", ("\n".join(description) + "\n").encode())


def proxy_transfer():
    width, height, count = 120, 40, 12
    frames = []
    for i in range(count):
        f = canvas(width, height)
        # The server cabinet at the left, the workstation at the right.
        fill(f, 4, 4, 24, 36, (70, 70, 80, 255))
        for slot in range(4):
            fill(f, 7, 8 + slot * 7, 21, 11 + slot * 7, (150, 150, 160, 255))
            fill(f, 18, 8 + slot * 7, 20, 10 + slot * 7, (80, 200, 90, 255))
        fill(f, 88, 6, 116, 28, (60, 60, 70, 255))
        fill(f, 91, 9, 113, 25, (90, 160, 230, 255))
        fill(f, 98, 28, 106, 32, (60, 60, 70, 255))
        fill(f, 92, 32, 112, 35, (60, 60, 70, 255))
        # The cable and three packets moving along it.
        fill(f, 24, 19, 88, 21, (120, 120, 120, 255))
        for packet in range(3):
            x = 26 + ((i * 5 + packet * 20) % 58)
            fill(f, x, 16, x + 6, 24, (240, 200, 60, 255))
        frames.append(f)
    return strip(frames, width, height, 80)


def start_page_clip():
    width, height, count = 96, 96, 24
    white, shade = (250, 250, 250, 255), (200, 215, 235, 255)
    frames = []
    for i in range(count):
        f = canvas(width, height)
        # A molar: the crown, then two roots parting below it.
        for y in range(16, 52):
            half = 26 if y > 22 else 20 + (y - 16)
            fill(f, 48 - half, y, 48 + half, y + 1, white)
        for y in range(52, 84):
            spread = (y - 52) // 4
            fill(f, 26 - spread, y, 42 - spread, y + 1, white)
            fill(f, 54 + spread, y, 70 + spread, y + 1, white)
        fill(f, 36, 16, 60, 20, shade)
        # The sensor line sweeping down over the first half, back up after.
        t = i / (count // 2) if i < count // 2 else (count - i) / (count // 2)
        line = int(10 + t * 76)
        for x in range(6, 90):
            under = f[line][x][3] != 0
            f[line][x] = (255, 235, 90, 255) if under else (120, 200, 255, 255)
            if line + 1 < height:
                f[line + 1][x] = (255, 235, 90, 160) if under else (120, 200, 255, 120)
        frames.append(f)
    return strip(frames, width, height, 60)


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    write("controls/resources/animations/file_to_computer.png", file_to_computer())
    write("controls/resources/bitmaps/processing_picture.bmp", processing_picture())
    write("main/dicom_client/resources/animations/proxy_transfer.png", proxy_transfer())
    program_look()
    database_pictures()
    annotation_pictures()
    dicom_client_buttons()
    page_pictures()
    print_dialog_pictures()
    capture_pictures()
    start_page_pictures()
    program_icon()
    write("main/shell/resources/animations/start_page.png", start_page_clip())
    clip = numbered_clip()
    write("platform/ui/tests/data/numbered_clip.png", clip)
    write("controls/tests/data/numbered_clip.png", clip)
    return 0


if __name__ == "__main__":
    sys.exit(main())
