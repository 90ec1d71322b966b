#!/bin/sh
# check-test-odr.sh <object>...: stops the build of a grouped test program when two of its test
# sources (tst_*.cpp) define a function of the same name in different places, e.g. a helper class
# or test double of the same name in the global namespace of two tests: the linker keeps one of
# the two inline definitions for both tests, silently.  Put such helpers in an anonymous
# namespace.  Functions that come from one shared header have one place and pass.
tab=$(printf '\t')
objs=""
for o in "$@"; do
  case "$o" in
    */tst_*.o) objs="$objs $o" ;;
  esac
done
[ -n "$objs" ] || exit 0
set -- $objs
[ $# -ge 2 ] || exit 0
for o in "$@"; do
  # Weak (inline, template) and unique global functions, each with the place it is defined at.
  nm -C -l --defined-only "$o" 2>/dev/null | awk -v obj="$o" '
    $2 ~ /^[WVu]$/ {
      line = $0
      place = ""
      t = index(line, "\t")
      if (t > 0) { place = substr(line, t + 1); line = substr(line, 1, t - 1) }
      sub(/:[0-9]+$/, "", place)
      # One header reached as a/b/../c and a/c is one place.
      n = split(place, part, "/")
      m = 0
      for (i = 1; i <= n; i++) {
        if (part[i] == "." || (part[i] == "" && i > 1)) continue
        if (part[i] == ".." && m > 0 && keep[m] != "..") { m--; continue }
        keep[++m] = part[i]
      }
      place = ""
      for (i = 1; i <= m; i++) place = place (i > 1 ? "/" : "") keep[i]
      name = line
      sub(/^[0-9a-f]+ [A-Za-z] /, "", name)
      if (place != "") print name "\t" place "\t" obj
    }'
done | sort -t "$tab" -k1,1 -k2,2 -u | awk -F "\t" '
  {
    if ($1 == prev && $2 != prevplace) {
      if (!(prev in shown)) {
        print "  " prev ":\n    " prevplace " (" prevobj ")"
        shown[prev] = 1
      }
      print "    " $2 " (" $3 ")"
      bad = 1
    }
    prev = $1; prevplace = $2; prevobj = $3
  }
  END { exit bad ? 1 : 0 }' >"${TMPDIR:-/tmp}/kp-odr.$$" && { rm -f "${TMPDIR:-/tmp}/kp-odr.$$"; exit 0; }
echo "Two tests of this test program define the same names in different places (one definition would be" >&2
echo "used for both); put such helpers of a test in an anonymous namespace:" >&2
cat "${TMPDIR:-/tmp}/kp-odr.$$" >&2
rm -f "${TMPDIR:-/tmp}/kp-odr.$$"
exit 1
