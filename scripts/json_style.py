"""How the asset generators write JSON: short objects and lists on one line, numbers rounded to
millimetres, so that the files stay readable and their diffs small."""
import json


def num(v):
    v = round(float(v), 3)
    if v == 0:
        return 0
    return int(v) if v == int(v) else v


def vec(values):
    return [num(v) for v in values]


def dumps(value, indent=0, width=150):
    """Pretty JSON that keeps short objects and lists on one line and fills lists of numbers."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list) and all(isinstance(v, (int, float)) for v in value):
        lines, line = [], ""
        for v in value:
            item = json.dumps(v)
            if line and len(pad) + len(line) + len(item) + 2 > width:
                lines.append(line.rstrip())
                line = ""
            line += item + ", "
        lines.append(line[:-2])
        return "[\n" + ",\n".join(pad + l.rstrip(",") for l in lines) + "\n" + " " * indent + "]"
    if isinstance(value, dict):
        items = [f"{pad}{json.dumps(k)}: {dumps(v, indent + 2, width)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dumps(v, indent + 2, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write_or_check(root, files, check):
    """Writes each file under root whose text changed, or with check only lists the files on
    disk that differ from what would be written. Returns the stale relative paths."""
    stale = []
    for rel, data in files.items():
        path = root / rel
        text = dumps(data) + "\n"
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(rel)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            if not path.exists() or path.read_text() != text:
                path.write_text(text)
    return stale
