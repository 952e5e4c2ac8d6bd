"""The component types the game registers, with their fields and actions, as
`tumblewick --print-types` lists them in tools/scenegen/types.json (scripts/update-types
writes it; a test fails while it differs from the game's)."""
import json
import os

TYPES_FILE = os.path.join(os.path.dirname(__file__), "types.json")
# Every component entry may carry these besides its type's fields.
COMMON_KEYS = ("type", "enabled")


def load(path=TYPES_FILE):
    """Type name -> {"fields": [...], "actions": [...]}."""
    try:
        with open(path) as f:
            return json.load(f)["types"]
    except (OSError, ValueError, KeyError) as e:
        raise SystemExit(f"Cannot read the game's type list {path} ({e}); " "write it with scripts/update-types.")
