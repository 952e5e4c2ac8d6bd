"""Reading and writing files under assets/, by asset name ("scenes/Main")."""
import json
import os

from scenegen.refs import Ref

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))


def path_of(name):
    return os.path.join(ROOT, name + ".json")


def loader(pending):
    """What a check sees: the files about to be written, else those already on disk."""
    cache = dict(pending)

    def load(name):
        if name not in cache:
            try:
                with open(path_of(name)) as f:
                    cache[name] = json.load(f)
            except FileNotFoundError:
                cache[name] = None
            except ValueError:
                cache[name] = {}  # there, but its insides are the engine's to judge
        return cache[name]

    return load


def _plain(value):
    if isinstance(value, Ref):
        return value.path
    raise TypeError(f"cannot write {value!r}")


def dumps(doc):
    # One-space indent and a final newline: the committed files' form.
    return json.dumps(doc, indent=1, default=_plain) + "\n"


def write(name, doc):
    os.makedirs(os.path.dirname(path_of(name)), exist_ok=True)
    with open(path_of(name), "w") as f:
        f.write(dumps(doc))
