BEGIN { ORS = "\r\n" }
NR > 25 { exit }
{ sub(/\r$/, ""); sub(/ +$/, "") }
$0 == "" { next }
{ n = match($0, /[^ ]/); print "LOCATE  " NR ",1" }
{ print "PRINT " (n > 1 ? "TAB( " n ");" : "") "\"" substr($0, n) "\";" }
