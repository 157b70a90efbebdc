#!/usr/bin/env python3
"""Makes build-web/site from the linked game, its file packages and web/:

- the game's files under content-hashed names (index.<hash>.wasm, ...), so a browser never mixes
  two builds' files, whatever it caches;
- index.html with the table of those files (name, size, which load first), which its loader
  fetches with a progress bar, and where in the first package lie the pictures it has the browser
  decode while the game starts (the packer's early.json);
- the icons (web/icon.svg pre-rendered by tools/rasterize), the web app manifest, and the service
  worker with the list of files to precache and a cache named after this build;
- .br and .gz copies of every file that compresses, for servers that serve them.

  site.py --game DIR --packages DIR --web DIR --icons DIR --rasterize TOOL --out DIR
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess

# Loaded before the game starts, in this order of execution; then the rest in the background.
FIRST = ['index.wasm', 'first.data', 'first.js', 'index.js']
LATER = ['later.data', 'later.js']
# The sizes phones and tablets ask for: Android's launcher and splash (192, 512), the iPad's home
# screen (180 covers the smaller ones), and the browser tab (32).
ICON_SIZES = [512, 192, 180, 32]
COMPRESSED = ('.html', '.js', '.wasm', '.data', '.webmanifest', '.svg')


def hashed(path, out):
    """Copies path into out as NAME.<hash>.EXT; returns the new name."""
    with open(path, 'rb') as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:12]
    stem, ext = os.path.splitext(os.path.basename(path))
    name = f'{stem}.{digest}{ext}'
    shutil.copyfile(path, os.path.join(out, name))
    return name


def icons(svg, rasterize, work, out):
    """icon-N.png for every size, from the one SVG drawn at 512."""
    os.makedirs(work, exist_ok=True)
    with open(svg, encoding='utf-8') as f:
        text = f.read()
    names = []
    for n in ICON_SIZES:
        sized = os.path.join(work, f'icon-{n}.svg')
        with open(sized, 'w', encoding='utf-8') as f:
            f.write(re.sub(r'width="512" height="512"', f'width="{n}" height="{n}"', text, count=1))
        name = f'icon-{n}.png'
        subprocess.run([rasterize, sized, work], check=True)  # writes NAME.png among its sizes
        # flat colours: 256 of them, undithered, keep the icon's look in half the bytes
        subprocess.run(['pngquant', '--force', '--speed', '1', '--nofs', '--output',
                        os.path.join(out, name), os.path.join(work, name)], check=True)
        names.append(name)
    return names


def manifest(out):
    data = {
        'name': 'Little House',
        'short_name': 'Little House',
        'description': 'A touch game for young children: a house with a kitchen, a living room '
                       'and a bedroom to play in.',
        'start_url': './',
        'scope': './',
        'display': 'fullscreen',
        'orientation': 'landscape',
        'background_color': '#e8e0f0',
        'theme_color': '#e8e0f0',
        'icons': [{'src': f'icon-{n}.png', 'sizes': f'{n}x{n}', 'type': 'image/png',
                   'purpose': 'any'} for n in ICON_SIZES if n >= 192],
    }
    with open(os.path.join(out, 'manifest.webmanifest'), 'w', encoding='utf-8') as f:
        json.dump(data, f, indent=1)
    return 'manifest.webmanifest'


def fill(template, marker, value, path):
    with open(template, encoding='utf-8') as f:
        text = f.read()
    if marker not in text:
        raise SystemExit(f'{template}: no {marker} to fill in')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text.replace(marker, value))


def compress(out):
    for name in sorted(os.listdir(out)):
        path = os.path.join(out, name)
        if not name.endswith(COMPRESSED):
            continue
        with open(path, 'rb') as f, open(path + '.gz', 'wb') as g:
            g.write(gzip.compress(f.read(), compresslevel=9, mtime=0))
        subprocess.run(['brotli', '-f', '-q', '11', '-o', path + '.br', path], check=True)


def main():
    p = argparse.ArgumentParser()
    for arg in ['game', 'packages', 'web', 'icons', 'rasterize', 'out']:
        p.add_argument('--' + arg, required=True)
    a = p.parse_args()
    shutil.rmtree(a.out, ignore_errors=True)
    os.makedirs(a.out)

    source = {'index.wasm': a.game, 'index.js': a.game}
    table = {}
    for group, names in [('first', FIRST), ('later', LATER)]:
        table[group] = []
        for n in names:
            path = os.path.join(source.get(n, a.packages), n)
            table[group].append({'name': hashed(path, a.out), 'size': os.path.getsize(path)})
    static = icons(os.path.join(a.web, 'icon.svg'), a.rasterize, a.icons, a.out)
    static.append(manifest(a.out))

    files = sorted(f['name'] for g in table.values() for f in g) + static
    # The build's version names the caches: any changed file, page or worker is a new build.
    version = hashlib.sha256('\n'.join(files).encode())
    for f in ['index.html', 'sw.js']:
        with open(os.path.join(a.web, f), 'rb') as t:
            version.update(t.read())
    table['version'] = version.hexdigest()[:12]
    with open(os.path.join(a.packages, 'early.json'), encoding='utf-8') as f:
        early = json.load(f)
    package = next(f['name'] for f in table['first'] if re.match(r'first\..*\.data$', f['name']))
    table['early'] = {'package': package, 'pictures': early}
    fill(os.path.join(a.web, 'index.html'), '/*FILES*/null', json.dumps(table),
         os.path.join(a.out, 'index.html'))
    fill(os.path.join(a.web, 'sw.js'), '/*BUILD*/null',
         json.dumps({'version': table['version'], 'files': ['./'] + files}),
         os.path.join(a.out, 'sw.js'))
    compress(a.out)
    first = sum(f['size'] for f in table['first'])
    later = sum(f['size'] for f in table['later'])
    print(f'site: first {first // 1024} KB, later {later // 1024} KB (uncompressed)')


if __name__ == '__main__':
    main()
