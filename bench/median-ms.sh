# Sourced by the benchmark scripts: median_ms COMMAND... runs the command
# $repeats times (through the ${run[@]} prefix, such as taskset, when set),
# its output dropped, and prints the median wall time in milliseconds.
median_ms() {
    local times=() i start end
    for ((i = 0; i < repeats; i++)); do
        start=$(date +%s%N)
        "${run[@]}" "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((repeats + 1) / 2))p"
}
