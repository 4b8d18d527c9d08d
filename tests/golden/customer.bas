LOCATE  1,1
PRINT "Qor Accounts Reveivable";
LOCATE  2,1
PRINT "Add customers";
LOCATE  3,1
PRINT TAB( 23);"1. Customer #";
LOCATE  4,1
PRINT TAB( 23);"2. Name";
LOCATE  5,1
PRINT TAB( 23);"3. Address";
LOCATE  7,1
PRINT TAB( 23);"4. City";
LOCATE  8,1
PRINT TAB( 23);"5. State";
LOCATE  9,1
PRINT TAB( 23);"6. Zip Code";
LOCATE  11,1
PRINT TAB( 23);"7. Contact";
LOCATE  12,1
PRINT TAB( 23);"8. Phone #";
LOCATE  13,1
PRINT TAB( 23);"9. Cust type";
LOCATE  14,1
PRINT TAB( 22);"10. Bal Method";
LOCATE  15,1
PRINT TAB( 22);"11. Stmnt Cycle";
LOCATE  17,1
PRINT TAB( 22);"12. Crdt limit";
LOCATE  18,1
PRINT TAB( 22);"13. Crdt rating";
LOCATE  19,1
PRINT TAB( 22);"14. Fin charge?";
LOCATE  20,1
PRINT TAB( 22);"15. Terms code";
LOCATE  21,1
PRINT TAB( 22);"16. Discount %";
LOCATE  22,1
PRINT TAB( 22);"17. Tax code";
