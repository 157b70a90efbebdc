#!/usr/bin/env python3
# Writes each recipe's card (assets/sprites/recipe_card_*.svg): the card of recipe_card.svg with
# that recipe's own ingredient pictures on it, two to a row, in the order they stand on the
# counter. Run after changing an ingredient picture:  python3 tools/art/recipe_cards.py
import os
import re

SPRITES = os.path.join(os.path.dirname(__file__), '..', '..', 'assets', 'sprites')
CARDS = {
    'cake': ['eggs', 'milk', 'butter', 'salt', 'sugar', 'flour'],
    'pancake': ['flour', 'milk', 'eggs', 'sugar', 'butter', 'salt'],
    'burger': ['lettuce', 'top_bread', 'meat', 'onions', 'cheese', 'tomatoes'],
    'pizza': ['salami', 'cheese', 'pepper', 'tomatoes', 'olives'],
}
SIDE = 120  # each picture on the card
COLUMNS = (94, 254)
ROWS = (162, 282, 402)


# The card: its shadow, the paper, the pink head and the pin.
FRAME = ('<svg xmlns="http://www.w3.org/2000/svg" width="360" height="480" viewBox="0 0 360 480"><g stroke-linejoin="round" stroke-linecap="round"><rect x="24" y="30" width="320" height="440" rx="24" fill="#000" opacity="0.15"/><rect x="14" y="18" width="320" height="440" rx="24" fill="#fffaf0" stroke="#3b2a20" stroke-width="8"/><rect x="14" y="18" width="320" height="70" rx="24" fill="#ffb3c7"/><rect x="14" y="60" width="320" height="28" fill="#ffb3c7"/><line x1="14" y1="88" x2="334" y2="88" stroke="#3b2a20" stroke-width="6"/><rect x="14" y="18" width="320" height="440" rx="24" fill="none" stroke="#3b2a20" stroke-width="8"/><line x1="300" y1="40" x2="318" y2="70" stroke="#3b2a20" stroke-width="5"/><circle cx="296" cy="36" r="20" fill="#ff5c5c" stroke="#3b2a20" stroke-width="6"/><circle cx="290" cy="30" r="6" fill="#fff" opacity="0.7"/>')


def inner(name):
    text = open(os.path.join(SPRITES, 'ing_%s.svg' % name)).read()
    return re.search(r'<svg[^>]*>(.*)</svg>', text, re.S).group(1)


for dish, names in CARDS.items():
    parts = [FRAME]
    for i, name in enumerate(names):
        row = i // 2
        left = len(names) - 2 * row
        x = COLUMNS[i % 2] if left >= 2 else sum(COLUMNS) / 2
        y = ROWS[row]
        parts.append('<g transform="translate(%g %g) scale(%g)">%s</g>' %
                     (x - SIDE / 2, y - SIDE / 2, SIDE / 160, inner(name)))
    parts.append('</g></svg>\n')
    open(os.path.join(SPRITES, 'recipe_card_%s.svg' % dish), 'w').write(''.join(parts))
