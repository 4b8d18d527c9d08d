BEGIN { ORS = "\r\n" }
NR > 25 { exit }
{ sub(/\r$/, ""); sub(/ +$/, "") }
$0 == "" { next }
{ n = match($0, /[^ ]/); s = substr($0, n); print "LOCATE  " NR ",1" }
{ head = "PRINT " (n > 1 ? "TAB( " n ");" : ""); left = 250 - length(head) }
{
  while (length(s) > left) {
    cut = int(left / 80) * 80
    if (cut > 0) { print head "\"" substr(s, 1, cut) "\";"; s = substr(s, cut + 1) } else print head
    head = "PRINT "; left = 244
  }
  print head "\"" s "\";"
}
