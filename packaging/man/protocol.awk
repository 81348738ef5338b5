# The protocol commands' table of docs/engine-protocol.md as the items of a manual page section:
# each row's first cell becomes the tag, its second the paragraph. Code spans are set in bold.
function troff(text,    out, parts, n, i) {
    gsub(/\\/, "\\e", text)
    gsub(/-/, "\\-", text)
    gsub(/…/, "...", text)
    gsub(/–/, "\\(en", text)
    gsub(/×/, "\\(mu", text)
    n = split(text, parts, "`")
    out = ""
    for (i = 1; i <= n; i++)
        out = out (i % 2 == 0 ? "\\fB" parts[i] "\\fR" : parts[i])
    sub(/^[.']/, "\\\\&&", out)
    return out
}
/^<!-- The manual page's protocol commands/ { inside = 1; next }
/^<!-- End of the protocol commands/ { inside = 0; next }
inside && /^\|/ {
    row = $0
    sub(/^\| */, "", row)
    sub(/ *\| *$/, "", row)
    split_at = index(row, " | ")
    if (split_at == 0) next
    command = substr(row, 1, split_at - 1)
    answer = substr(row, split_at + 3)
    if (command == "command" || command ~ /^-+$/ || command ~ /^---/) next
    print ".TP"
    print troff(command)
    print troff(answer)
}
