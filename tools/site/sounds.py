#!/usr/bin/python3
"""Encodes the game's WAV clips as MP3 for the page, and writes the list the page decodes them by.

Usage: sounds.py WAV_FOLDER SITE_FOLDER LIST_JS

SITE_FOLDER/audio/NAME.mp3 for each WAV_FOLDER/NAME.wav; LIST_JS sets Module.zimbleSounds to their
names, frame counts, rates and channel counts. MP3 is the compressed format every phone browser
decodes (Safari on iOS decodes MP3 and AAC everywhere, Opus and Vorbis only on recent versions).
The page decodes each file back to a WAV where the engine reads its clips, trimmed to the frame
count of the original: an MP3 starts with the encoder's delay and ends padded to whole frames,
which browsers that ignore the encoder's gapless header would otherwise play inside every loop.
"""
import json
import pathlib
import subprocess
import sys
import wave

# Variable bit rate, quality 4 of 0..9: transparent enough for synthesised effects and music.
LAME = ["lame", "--quiet", "-V", "4"]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    wavs, site, listing = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    (site / "audio").mkdir(parents=True, exist_ok=True)
    clips = []
    for path in sorted(wavs.glob("*.wav")):
        with wave.open(str(path), "rb") as clip:
            if clip.getsampwidth() != 2:
                sys.exit(f"sounds.py: {path} is not 16-bit PCM")
            clips.append({"name": path.stem, "frames": clip.getnframes(), "rate": clip.getframerate(),
                          "channels": clip.getnchannels()})
        subprocess.run(LAME + [str(path), str(site / "audio" / (path.stem + ".mp3"))], check=True)
    listing.write_text("// Made by tools/site/sounds.py: the page's clips (js/sounds.js decodes them).\n"
                       "Module.zimbleSounds = " + json.dumps(clips) + ";\n", encoding="utf-8")


if __name__ == "__main__":
    main()
