# Prints a host check's results table and its closing lines, and sets `status` to 1 when any run failed.
#   print_check_table RESULTS_TSV HEADER LEGEND SUMMARY_TAIL
# RESULTS_TSV holds one tab-separated row a scenario run, its result ("ok" when on time) in column 11; HEADER
# names the columns; LEGEND explains them; SUMMARY_TAIL ends the last line.
print_check_table() {
    touch "$1"
    {
        printf '%s\n' "$2"
        cat "$1"
    } | column -t -s $'\t'
    local rows failed
    rows=$(wc -l < "$1")
    failed=$(awk -F'\t' '$11 != "ok"' "$1" | wc -l)
    [ "$failed" -eq 0 ] || status=1
    printf '%s\n' "$3"
    echo "$((rows - failed)) of $rows scenario runs on time; $4"
}
