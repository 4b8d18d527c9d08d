// DEMO: paints the customer-entry form, exactly what the generated source for demo/customer.txt
// paints, over whatever the screen shows, and ends.
#include <cstdio>
#include <cstring>

#include "console.h"

namespace {

struct Entry {
  int row;
  int column;
  const char* text;
};

constexpr Entry kForm[] = {
    {1, 1, "Qor Accounts Reveivable"},
    {2, 1, "Add customers"},
    {3, 23, "1. Customer #"},
    {4, 23, "2. Name"},
    {5, 23, "3. Address"},
    {7, 23, "4. City"},
    {8, 23, "5. State"},
    {9, 23, "6. Zip Code"},
    {11, 23, "7. Contact"},
    {12, 23, "8. Phone #"},
    {13, 23, "9. Cust type"},
    {14, 22, "10. Bal Method"},
    {15, 22, "11. Stmnt Cycle"},
    {17, 22, "12. Crdt limit"},
    {18, 22, "13. Crdt rating"},
    {19, 22, "14. Fin charge?"},
    {20, 22, "15. Terms code"},
    {21, 22, "16. Discount %"},
    {22, 22, "17. Tax code"},
};

}  // namespace

int main() {
  for (const Entry& e : kForm) {
    console::PlaceCursor(e.row, 1);
    if (e.column > 1) console::TabTo(e.column);
    console::WriteText(e.text);
  }
  // The form's text not written (a full disk, a closed pipe), or the terminal not given back.
  if (const auto failure = console::EndProgram()) {
    std::fprintf(stderr, "demo: %s: %s\n", failure->name.c_str(), std::strerror(failure->err));
    return 1;
  }
  return 0;
}
