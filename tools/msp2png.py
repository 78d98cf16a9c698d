#!/usr/bin/python3
"""Turns MSP pictures into PNG files for looking at: msp2png.py a.msp [b.msp ...]"""
import sys

from PIL import Image

for path in sys.argv[1:]:
    out = path.rsplit(".", 1)[0] + ".png"
    Image.open(path).save(out)
    print(out)
