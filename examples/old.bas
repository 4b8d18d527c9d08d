10 REM Customer form, as written by hand years ago
20 KEY OFF: COLOR 7, 1: CLS
30 COLOR 15, 1: LOCATE 1, 1: PRINT SPC(28); "Qor Accounts Receivable"; SPC(29);
40 COLOR 14, 1: LOCATE 4, 5: PRINT "1. Customer #", "2. Name"
50 LOCATE 6, 5: PRINT "3. Street"; TAB(45); "4. City";
60 LOCATE 8, 5: PRINT "5. Phone"; TAB(45); "6. Credit limit";
70 COLOR 11, 1: LOCATE 24, 3: PRINT CHR$(16); " F1 Help   "; CHR$(16); " F10 Save   "; CHR$(16); " Esc Quit";
80 COLOR 7, 0
90 END
