"""References between objects, checked before any file is written.

ref("Lobby/Level", "Text") stands for a field that names an object by its "/"-path: in a
scene the first name is a top-level object, in a template the path starts at the root
("." is the root). With a type name, the object must carry a component of that type.
Strings starting "templates/" or "settings/" name asset files, which must exist.
Paths resolve as the engine does: the first object of each name wins, and a template
instance has its template's children and components before its own.

Names that must be the game's are checked against its type list (scenegen/registry.py):
component types, their fields (overrides included) and what each button calls, a target
object carrying the component type it names and an action that type has.
"""
from scenegen.registry import COMMON_KEYS

ASSET_PREFIXES = ("templates/", "settings/")


class Ref:
    __slots__ = ("path", "component")

    def __init__(self, path, component=None):
        self.path, self.component = path, component

    def __repr__(self):
        return f"ref({self.path!r}, {self.component!r})"


def ref(path, component=None):
    return Ref(path, component)


def check(name, doc, load, types):
    """The errors of one file, `name` like "scenes/Main", as lines naming the file, the
    object, the component and the field. `load(asset)` gives a file's content or None;
    `types` is the game's type list (registry.load())."""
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

    def fields(type_name, keys, where):
        known = types[type_name]["fields"]
        for key in keys:
            if key not in known and key not in COMMON_KEYS:
                errors.append(f"{where}.{type_name}.{key}: unknown field")

    def binding(button, where):
        """What a press calls: as the engine's asset check has it, with the same lines."""
        where += ".Button"
        target = button.get("target")
        path = target.path if isinstance(target, Ref) else target
        node = resolve(path) if path else None
        if not path:
            errors.append(f"{where}.target: no target object")
        elif node is None and not isinstance(target, Ref):  # a ref's own check names its path
            errors.append(f"{where}.target: no object at {path}")
        component, action = button.get("component"), button.get("action")
        if component not in types:
            errors.append(f"{where}.component: no component type {component or 'named'}")
            return
        if node is not None and component not in components(node):
            errors.append(f"{where}.component: no {component} on {path}")
        if action not in types[component]["actions"]:
            errors.append(
                f"{where}.action: {component} has no action {action}" if action else f"{where}.action: no action named"
            )

    def visit(node, path):
        if "template" in node:
            value(node["template"], path + ".template")
        for c in node.get("components", []):
            type_name = c.get("type")
            if type_name not in types:
                errors.append(f"{path}: unknown component type {type_name}")
                continue
            fields(type_name, c, path)
            for key, item in c.items():
                value(item, f"{path}.{type_name}.{key}")
            if type_name == "Button":
                binding(c, path)
        for type_name, overridden in node.get("overrides", {}).items():
            if type_name not in components(source(node)):  # as in the engine: the template's own
                errors.append(f"{path}: no {type_name} to override")
            elif type_name in types:
                fields(type_name, overridden, path)
            value(overridden, f"{path}.{type_name}")
        for child in node.get("children", []):
            visit(child, f"{path}/{name_of(child)}")

    for root in roots:
        visit(root, name_of(root))
    return [f"assets/{name}.json: {e}" for e in errors]
