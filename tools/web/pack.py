#!/usr/bin/env python3
"""Packs the web build's game files into two emscripten file packages.

  first   what the start and the hub draw and play: every file under assets/ (scenes, texts,
          every SVG: small; the catalog reads their sizes from one list), the text font, and
          the short sounds, pictures and emoji named by the first scenes' files (but for the
          stickers, shown only once earned); a sprite whose picture is in `first` as well gets
          an SVG of its size alone, as nothing draws that SVG (a later one is drawn until its
          picture arrives)
  later   every other sound and picture, and all the music (the biggest files): fetched in the
          background once the game shows its first frame; the hub's music starts when it arrives

and early.json: where in `first` the pictures the hub names lie (of the big ones only those the
launch scene preloads), so that the page has the browser decode them while the wasm starts (the
hub's pictures had been asked for only once `main` had run, and its background took the browser
70-140 ms more).

A name in the first scenes' files that is also a sprite's name puts its picture in `first`;
templates pass sprite names as parameters, so every word is looked at, not just `sprite:` keys
(in the templates the first scenes use: the rooms' celebration waits with the rooms).

  pack.py --assets assets --pictures DIR --emoji DIR --sounds DIR --font FILE --sizes FILE \
          --out DIR --work DIR
"""
import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

import yaml

# The scene the game opens with, and the files the start and the hub are built from.
LAUNCH_SCENE = 'start.yaml'
FIRST_SCENES = [LAUNCH_SCENE, 'house2.yaml', 'house.yaml', 'hub.yaml', 'common.yaml', 'gate.yaml',
                'manifest.yaml']
# The first scene a browser draws (the launch scene is left to the page's loading screen), with
# what it imports.
HUB_SCENES = ['house2.yaml', 'hub.yaml', 'common.yaml', 'gate.yaml']
# A quarter of the design's 2560x1440 screen, in its pixels: a background.
BIG_PICTURE = 2560 * 1440 // 4
FONT_PATH = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'  # where the renderer opens it
# Templates whose uses stay hidden until earned: a first visit's hub draws none of the shelf's
# stickers, and a later visit has every file in the service worker's copy, so their pictures wait
# with the rooms' (one the hub wants before they arrive is drawn from its SVG meanwhile).
EARNED = {'sticker'}


def words(text):
    return set(re.findall(r'[A-Za-z0-9_]+', text))


def shown(node):
    """The scene data without the uses of the EARNED templates, nor the objects' names (a sticker's
    slot is named after the recipe whose picture it shows once earned)."""
    if isinstance(node, dict):
        return {k: shown(v) for k, v in node.items() if k != 'name'}
    if isinstance(node, list):
        return [shown(v) for v in node if not (isinstance(v, dict) and v.get('use') in EARNED)]
    return node


def first_words(scenes, names=FIRST_SCENES):
    """The words of the first scenes' files, leaving out the templates none of them uses (the
    rooms' celebration, say): a template counts once its name is a word of what counts."""
    templates, counted = {}, []
    for name in names:
        with open(os.path.join(scenes, name), encoding='utf-8') as f:
            doc = shown(yaml.safe_load(f) or {})
        if isinstance(doc, dict):
            templates.update(doc.get('templates') or {})
            doc = {k: v for k, v in doc.items() if k != 'templates'}
        counted.append(doc)
    found = words(yaml.safe_dump(counted))
    used = set()
    while True:
        more = [t for t in templates if t in found and t not in used]
        if not more:
            return found
        for t in more:
            used.add(t)
            found |= words(yaml.safe_dump(templates[t]))


def preloaded(node):
    """The sprites a scene's data asks to have decoded before they show (`preload: true`)."""
    found = set()
    if isinstance(node, dict):
        image = node.get('image')
        if isinstance(image, dict) and image.get('preload') is True and image.get('sprite'):
            found.add(image['sprite'])
        for v in node.values():
            found |= preloaded(v)
    elif isinstance(node, list):
        for v in node:
            found |= preloaded(v)
    return found


def early_pictures(scenes, first, sizes):
    """The first package's pictures the hub names or the launch scene preloads, by site path. A
    big one (a background) only when preloaded: its bitmap is megabytes, and the page's thread
    takes its part of each decoding, which held up the hub's first frame for a picture it did not
    show (the rooms' loading picture)."""
    with open(os.path.join(scenes, LAUNCH_SCENE), encoding='utf-8') as f:
        ahead = preloaded(yaml.safe_load(f))
    with open(sizes, encoding='utf-8') as f:
        big = {n for n, w, h in (line.split() for line in f if line.strip())
               if int(w) * int(h) >= BIG_PICTURE}
    wanted = {n for n in first_words(scenes, HUB_SCENES) if n not in big} | ahead
    return sorted(site for site in first if site.startswith(('/pictures/', '/emoji/')) and
                  os.path.basename(site).split('@')[0].rsplit('.', 1)[0] in wanted)


def byte_ranges(js, sites):
    """Where each of `sites` lies in the package file_packager wrote the loader `js` for."""
    with open(js, encoding='utf-8') as f:
        meta = json.loads(re.search(r'loadPackage\((\{"files".*?\})\);', f.read()).group(1))
    at = {e['filename']: (e['start'], e['end']) for e in meta['files']}
    return [{'file': s, 'start': at[s][0], 'end': at[s][1]} for s in sites]


def named_anywhere(assets):
    """The words of the data's YAML files and of the game's code: a sprite's picture that none of
    them names is never drawn, so it is not downloaded (its SVG stays, should it be wanted)."""
    found = set()
    src = os.path.join(os.path.dirname(os.path.abspath(assets)), 'src')
    for top in [assets, src]:
        for folder, _, files in os.walk(top):
            for f in files:
                if f.endswith(('.yaml', '.cpp', '.h')):
                    with open(os.path.join(folder, f), encoding='utf-8') as text:
                        found |= words(text.read())
    return found


def ogg_seconds(path):
    """Length of an Ogg Vorbis file: its loop's (the LOOPLENGTH comment's, in samples) if it has
    one, else the last page's granule position, over the sample rate."""
    with open(path, 'rb') as f:
        data = f.read()
    ident = data.index(b'\x01vorbis')
    rate = struct.unpack_from('<I', data, ident + 12)[0]
    loop = re.search(rb'LOOPLENGTH=([0-9]+)', data[:4096])
    granule = struct.unpack_from('<q', data, data.rindex(b'OggS') + 6)[0]
    return (int(loop.group(1)) if loop else granule) / rate


def size_only(svg, out):
    """An SVG with the width and height of `svg` and nothing to draw, written to `out`."""
    root = ET.parse(svg).getroot()
    with open(out, 'w', encoding='utf-8') as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s"/>\n'
                % (root.get('width'), root.get('height')))


def stage(root, mapping):
    """Copies {site path: source file} under root."""
    shutil.rmtree(root, ignore_errors=True)
    for dest, src in mapping.items():
        target = os.path.join(root, dest.lstrip('/'))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(src, target)


def package(packager, root, name, out):
    data, js = os.path.join(out, name + '.data'), os.path.join(out, name + '.js')
    subprocess.run([sys.executable, packager, data, '--preload', root + '@/', '--js-output=' + js,
                    '--no-node'], check=True, stdout=subprocess.DEVNULL)


def main():
    p = argparse.ArgumentParser()
    for arg in ['assets', 'pictures', 'emoji', 'sounds', 'font', 'sizes', 'out', 'work']:
        p.add_argument('--' + arg, required=True)
    p.add_argument('--packager', default='/usr/share/emscripten/tools/file_packager.py')
    a = p.parse_args()

    scenes = os.path.join(a.assets, 'scenes')
    wanted = first_words(scenes)
    named = named_anywhere(a.assets)
    first, later = {}, {}
    # Every file of the game's data (scenes, texts, SVGs, glyph lists), as the desktop reads it.
    for folder, _, files in os.walk(a.assets):
        for f in files:
            src = os.path.join(folder, f)
            first['/assets/' + os.path.relpath(src, a.assets)] = src
    # the words of every language: the start reads its table
    texts = os.path.join(a.assets, 'text')
    for f in os.listdir(texts):
        first['/assets/text/' + f] = os.path.join(texts, f)
    for folder, site in [(a.pictures, '/pictures/'), (a.emoji, '/emoji/')]:
        for f in sorted(os.listdir(folder)):
            # one size of each (NAME@0.75x.webp: the canvas has at most 1080 lines)
            name, ext = os.path.splitext(f)
            name = name.split('@')[0]
            if ext in ('.png', '.webp') and site == '/pictures/' and name not in named:
                print(f'left out: {f} (nothing names it)')
            elif ext in ('.png', '.webp'):
                (first if name in wanted else later)[site + f] = os.path.join(folder, f)
    sizes = os.path.join(a.work, 'sizes')
    shutil.rmtree(sizes, ignore_errors=True)
    os.makedirs(sizes)
    for site in list(first):
        if site.startswith('/pictures/'):
            name = os.path.basename(site).split('@')[0]
            svg = '/assets/sprites/' + name + '.svg'
            if svg in first:
                first[svg] = os.path.join(sizes, name + '.svg')
                size_only(os.path.join(a.assets, 'sprites', name + '.svg'), first[svg])
    # The music is the biggest; of the short sounds, the ones the start and the hub play.
    for f in os.listdir(a.sounds):
        short = not f.startswith('theme_') and os.path.splitext(f)[0] in wanted
        (first if short else later)['/sounds/' + f] = os.path.join(a.sounds, f)
    # The catalog learns the later clips' names and lengths from a list in the first package.
    clips = os.path.join(a.work, 'later.txt')
    os.makedirs(a.work, exist_ok=True)
    with open(clips, 'w', encoding='utf-8') as f:
        for site, src in sorted(later.items()):
            if site.startswith('/sounds/'):
                f.write(f'{os.path.basename(site)[:-4]} {ogg_seconds(src):.6f}\n')
    first['/sounds/later.txt'] = clips
    first[FONT_PATH] = a.font
    # the SVG sprites' sizes, read at start instead of every SVG
    first['/assets/sprites/sizes.txt'] = a.sizes

    os.makedirs(a.out, exist_ok=True)
    for name, files in [('first', first), ('later', later)]:
        root = os.path.join(a.work, name)
        stage(root, files)
        package(a.packager, root, name, a.out)
        size = os.path.getsize(os.path.join(a.out, name + '.data'))
        print(f'{name}: {len(files)} files, {size // 1024} KB')
    early = byte_ranges(os.path.join(a.out, 'first.js'), early_pictures(scenes, first, a.sizes))
    with open(os.path.join(a.out, 'early.json'), 'w', encoding='utf-8') as f:
        json.dump(early, f)
    print(f'early: {len(early)} pictures ({", ".join(os.path.basename(e["file"]) for e in early)})')


if __name__ == '__main__':
    main()
