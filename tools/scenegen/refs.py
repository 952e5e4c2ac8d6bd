"""References between objects, checked before any file is written.

ref("Lobby/Level", "Text") stands for a field that names an object by its "/"-path: in a
scene the first name is a top-level object, in a template the path starts at the root
("." is the root). With a type name, the object must carry a component of that type.
Strings starting "templates/" or "settings/" name asset files, which must exist.
Paths resolve as the engine does: the first object of each name wins, and a template
instance has its template's children and components before its own.
"""
ASSET_PREFIXES = ("templates/", "settings/")


class Ref:
    __slots__ = ("path", "component")

    def __init__(self, path, component=None):
        self.path, self.component = path, component

    def __repr__(self):
        return f"ref({self.path!r}, {self.component!r})"


def ref(path, component=None):
    return Ref(path, component)


def check(name, doc, load):
    """The errors of one file, `name` like "scenes/Main", as lines naming the file, the
    object, the component and the field. `load(asset)` gives a file's content or None."""
    errors = []
    scene = "objects" in doc
    roots = doc["objects"] if scene else [doc]

    def source(node):
        return (load(node["template"]) or {}) if "template" in node else {}

    def name_of(node):
        return node.get("name", source(node).get("name", "?"))

    def children(node):
        return (children(source(node)) if "template" in node else []) + node.get("children", [])

    def components(node):
        own = [c.get("type") for c in node.get("components", [])]
        return (components(source(node)) if "template" in node else []) + own

    def find(nodes, part):
        return next((n for n in nodes if name_of(n) == part), None)

    def resolve(path):
        parts = path.split("/")
        node = find(roots, parts.pop(0)) if scene else doc
        for part in parts:
            if node is not None and part not in ("", "."):
                node = find(children(node), part)
        return node

    def value(v, where):
        if isinstance(v, Ref):
            node = resolve(v.path)
            if node is None:
                errors.append(f"{where}: no object at {v.path}")
            elif v.component and v.component not in components(node):
                errors.append(f"{where}: no {v.component} at {v.path}")
        elif isinstance(v, str) and v.startswith(ASSET_PREFIXES):
            if load(v) is None:
                errors.append(f"{where}: no file assets/{v}.json")
        elif isinstance(v, dict):
            for key, item in v.items():
                value(item, f"{where}.{key}")
        elif isinstance(v, list):
            for i, item in enumerate(v):
                value(item, f"{where}[{i}]")

    def visit(node, path):
        if "template" in node:
            value(node["template"], path + ".template")
        for c in node.get("components", []):
            for key, item in c.items():
                value(item, f"{path}.{c.get('type')}.{key}")
        for type_name, fields in node.get("overrides", {}).items():
            if type_name not in components(source(node)):  # as in the engine: the template's own
                errors.append(f"{path}: no {type_name} to override")
            value(fields, f"{path}.{type_name}")
        for child in node.get("children", []):
            visit(child, f"{path}/{name_of(child)}")

    for root in roots:
        visit(root, name_of(root))
    return [f"assets/{name}.json: {e}" for e in errors]
