#!/usr/bin/env bash
# Seed corpora for the fuzz targets, from the repository's own files and a few small files made
# here: fuzz/make_corpora.sh SOURCE_DIR OUT_DIR writes OUT_DIR/<target>/ for every target (the
# CMake build runs it into <build>/fuzz/seeds). Saved regression inputs are seeds too.
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 SOURCE_DIR OUT_DIR" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
out=$2

rm -rf "${out}"
for target in scene settings script wave texture mesh store; do
    mkdir -p "${out}/${target}"
done

# Copies files into a target's corpus under names made from their paths, so that two files of
# the same name in different folders both stay.
seed() {
    local target=$1
    shift
    local file
    for file in "$@"; do
        [[ -f "${file}" ]] || continue
        local name=${file#"${src}/"}
        cp "${file}" "${out}/${target}/${name//\//_}"
    done
}

shopt -s nullglob globstar
seed scene "${src}"/assets/scenes/*.json "${src}"/assets/prefabs/**/*.json
seed settings "${src}"/assets/config/*.json
seed script "${src}"/tests/scenarios/*.txt "${src}"/scripts/*.txt
seed wave "${src}"/assets/**/*.wav
seed texture "${src}"/assets/**/*.png
seed mesh "${src}"/assets/**/meshes/*.json
if [[ -d "${src}/tests/data" ]]; then
    for target in scene settings script wave texture mesh store; do
        seed "${target}" "${src}"/tests/data/**/"${target}"/*
    done
fi

# Small settings overrides, one for each way a device changes the shipped file.
cat >"${out}/settings/consent_required.json" <<'EOF'
{"consent": {"status": "required", "formAvailable": true, "latencySeconds": 0,
             "playerChoice": "close", "closesBeforeChoice": 2, "showError": null}}
EOF
cat >"${out}/settings/errors_and_links.json" <<'EOF'
{"analytics": {"available": false, "answerFrames": 5},
 "consent": {"updateError": "offline", "loadError": "", "latencySeconds": 1.5},
 "links": {"rateUs": "http://example.com/r", "moreApps": null}}
EOF

# Meshes in the file format the mesh library reads (the game ships none yet).
cat >"${out}/mesh/wedge.json" <<'EOF'
{"vertices": [[-0.5, 0, -0.5], [0.5, 0, -0.5], [0.5, 0, 0.5], [-0.5, 0, 0.5],
              [0.5, 1, 0.5], [-0.5, 1, 0.5]],
 "triangles": [0, 2, 1, 0, 3, 2, 3, 4, 2, 3, 5, 4, 0, 1, 4, 0, 4, 5, 1, 2, 4, 0, 5, 3]}
EOF
cat >"${out}/mesh/triangle.json" <<'EOF'
{"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 2, 1]}
EOF

# Small sound clips and images of the kinds the readers take, so the fuzzer starts from every
# format branch and not only from the shipped files' one.
python3 - "${out}" <<'EOF'
import struct, sys, zlib

out = sys.argv[1]

def wave(name, channels, rate, bits, frames, tag=1):
    width = bits // 8
    if bits == 8:
        data = bytes((128 + (i * 37) % 100) for i in range(frames * channels))
    else:
        data = b"".join(struct.pack("<h", (i * 2711) % 30000 - 15000)
                        for i in range(frames * channels))
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * channels * width,
                      channels * width, bits)
    if tag == 0xFFFE:
        fmt += struct.pack("<HHI", 22, bits, 3 if channels == 2 else 4)
        fmt += struct.pack("<H", 1) + b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"LIST" + struct.pack("<I", 3) + b"abc\x00"
    body += b"data" + struct.pack("<I", len(data)) + data
    with open(f"{out}/wave/{name}.wav", "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)

wave("mono8_8k", 1, 8000, 8, 40)
wave("stereo16_22k", 2, 22050, 16, 30)
wave("mono16_48k_extensible", 1, 48000, 16, 30, tag=0xFFFE)

def png(name, width, height, depth, colour, rows, extra=b""):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + row for row in rows)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))
    data += extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(f"{out}/texture/{name}.png", "wb") as f:
        f.write(data)

def plte_chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

png("gray8", 3, 2, 8, 0, [b"\x00\x80\xff", b"\x10\x20\x30"])
png("rgb8", 2, 2, 8, 2, [b"\xff\x00\x00\x00\xff\x00", b"\x00\x00\xff\xff\xff\xff"])
png("rgba16", 1, 2, 16, 6, [b"\x12\x34" * 4, b"\xff\xff" * 4])
png("palette_trns", 4, 1, 2, 3, [b"\x1b"],
    plte_chunk(b"PLTE", b"\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff")
    + plte_chunk(b"tRNS", b"\x00\x80"))
EOF

# Progress files as the store writes them: its one table, in write-ahead and rollback journal
# modes, empty, and holding rows of every kind it reads and skips.
if command -v sqlite3 >/dev/null; then
    schema="CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value);"
    rows="INSERT INTO progress VALUES('cash', 1250), ('level_number', 3), ('AvgFPS', 59.5),
          ('name', 'Jo'), ('ch3', 1), ('compare', 7);"
    odd="INSERT INTO progress VALUES('big', 3000000000), ('blob', x'00ff'), ('nothing', NULL),
         ('huge', 1e300), (7, 'key is a number');"
    sqlite3 "${out}/store/empty.db" "PRAGMA page_size=512; ${schema}"
    sqlite3 "${out}/store/rows_rollback.db" "PRAGMA page_size=512; ${schema} ${rows}"
    sqlite3 "${out}/store/rows_wal.db" \
        "PRAGMA page_size=512; PRAGMA journal_mode=WAL; ${schema} ${rows}" >/dev/null
    sqlite3 "${out}/store/odd_rows.db" "PRAGMA page_size=512; ${schema} ${rows} ${odd}"
    sqlite3 "${out}/store/other_table.db" \
        "PRAGMA page_size=512; CREATE TABLE progress(key, value REAL); CREATE TABLE t(x);"
else
    echo "make_corpora.sh: sqlite3 is not installed; the store corpus has no generated files" >&2
fi
: >"${out}/store/zero_bytes.db"

for target in scene settings script wave texture mesh store; do
    printf '%s: %s seeds\n' "${target}" "$(find "${out}/${target}" -type f | wc -l)"
done
