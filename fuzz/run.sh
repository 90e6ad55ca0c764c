#!/usr/bin/env bash
# Runs every fuzz target of a build folder for SECONDS each, at most one per core at a time:
#   bash fuzz/run.sh SECONDS [BUILD_DIR] [more libFuzzer flags...]
# BUILD_DIR (default build-fuzz) is a build configured with -DSTUNTDRIVE_FUZZ=ON and built; this
# script builds nothing. Each target starts from a fresh copy of its seeds (<build>/fuzz/seeds),
# and a crash, a leak, a timeout or running out of memory leaves its input in
# <build>/fuzz/artifacts/ and makes the script exit 1. FUZZ_ONLY="scene store" runs only those.
set -uo pipefail

if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [BUILD_DIR] [libFuzzer flags...]" >&2
    exit 2
fi
seconds=$1
build=${2:-build-fuzz}
shift $(($# < 2 ? $# : 2))
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${build}" && pwd) || exit 2
fuzz_dir=${build}/fuzz

if [[ ! -d "${fuzz_dir}/seeds" ]]; then
    echo "$0: no seeds in ${fuzz_dir}; configure with -DSTUNTDRIVE_FUZZ=ON and build first" >&2
    exit 2
fi
targets=()
for binary in "${fuzz_dir}"/fuzz_*; do
    [[ -f "${binary}" && -x "${binary}" ]] || continue
    name=${binary##*/fuzz_}
    if [[ -n "${FUZZ_ONLY:-}" && " ${FUZZ_ONLY} " != *" ${name} "* ]]; then continue; fi
    targets+=("${name}")
done
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "$0: no fuzz targets in ${fuzz_dir}" >&2
    exit 2
fi

# The targets' scratch folders go under a temporary folder of this run's own, in memory when the
# machine has a writable /dev/shm (the store syncs every write), removed at the end even when a
# target crashed before it could clean up.
if [[ -d /dev/shm && -w /dev/shm ]]; then
    scratch=$(mktemp -d /dev/shm/stuntdrive-fuzz-run-XXXXXX)
else
    scratch=$(mktemp -d)
fi
trap 'rm -rf "${scratch}"' EXIT

dictionary() {
    case $1 in
        scene | settings | mesh) echo "${here}/json.dict" ;;
        script) echo "${here}/script.dict" ;;
    esac
}

# Every exception a parser throws at bad input makes AddressSanitizer sweep the stack frames it
# keeps for use-after-return checks: a third of the time of the targets that refuse by throwing.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [[ -z "${ASAN_SYMBOLIZER_PATH:-}" ]]; then
    for symbolizer in /usr/lib/llvm-19/bin/llvm-symbolizer llvm-symbolizer-19 llvm-symbolizer; do
        if command -v "${symbolizer}" >/dev/null; then
            export ASAN_SYMBOLIZER_PATH=$(command -v "${symbolizer}")
            break
        fi
    done
fi

mkdir -p "${fuzz_dir}/artifacts" "${fuzz_dir}/logs" "${fuzz_dir}/corpus"
run_one() {
    local name=$1
    shift
    local corpus=${fuzz_dir}/corpus/${name}
    rm -rf "${corpus}"
    cp -r "${fuzz_dir}/seeds/${name}" "${corpus}"
    local dict
    dict=$(dictionary "${name}")
    # Its own folder is also the working folder, where -jobs writes the workers' logs.
    mkdir -p "${scratch}/${name}"
    cd "${scratch}/${name}" || return
    TMPDIR=${scratch}/${name} "${fuzz_dir}/fuzz_${name}" -max_total_time="${seconds}" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -print_funcs=0 \
        -artifact_prefix="${fuzz_dir}/artifacts/${name}-" ${dict:+-dict="${dict}"} "$@" \
        "${corpus}" >"${fuzz_dir}/logs/${name}.log" 2>&1
    echo $? >"${fuzz_dir}/logs/${name}.status"
}

running=0
jobs_at_once=$(nproc 2>/dev/null || echo 2)
for name in "${targets[@]}"; do
    while ((running >= jobs_at_once)); do
        wait -n
        running=$((running - 1))
    done
    rm -f "${fuzz_dir}/logs/${name}.status"
    run_one "${name}" "$@" &
    running=$((running + 1))
done
wait

failed=0
for name in "${targets[@]}"; do
    status=$(cat "${fuzz_dir}/logs/${name}.status" 2>/dev/null || echo "none")
    log=${fuzz_dir}/logs/${name}.log
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "${log}" | awk '{print $2}' | tail -n 1)
    if [[ ${status} == 0 ]]; then
        printf '%-9s ok      %10s runs\n' "${name}" "${runs:-?}"
    else
        failed=1
        printf '%-9s FAILED  (exit %s, log %s)\n' "${name}" "${status}" "${log}"
        grep -E '==ERROR|^SUMMARY|^artifact_prefix|stuntdrive fuzz:|ALARM|out-of-memory' \
            "${log}" | head -n 20 | sed 's/^/    /'
    fi
done
exit "${failed}"
