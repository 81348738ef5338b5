# A heading of --help that help2man leaves as a paragraph of text ("How to play:") becomes a
# section of its own rather than a paragraph of the options.
/^\.PP$/ {
    N
    s/^\.PP\n([A-Z][a-z ]*):$/.SH \U\1/
}
