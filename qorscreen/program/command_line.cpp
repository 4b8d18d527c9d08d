/*
 * Turns the argument vector into one CommandLine: what is asked for, the options, and the names
 * left over. Each option's value is checked as the scan meets it, with small readers for the
 * values that have a form of their own, and the rules that tie options to each other or to the
 * number of names are checked after the scan, when their order no longer matters. The first
 * problem ends the reading with a usage error, whose text is handed back for the caller to print.
 * The scan runs on getopt's global variables, so two readings must not overlap.
 */
#include "command_line.h"

#include <getopt.h>

#include <string_view>

#include "quoted_name.h"

namespace qorscreen {

// A const array is local to its file unless declared extern first, so the declaration in the
// included header is what lets other files link to this one. The limits and defaults in the text
// are plain words: a change to the option table or to the readers below has to be made here by
// hand too.
const char kHelpText[] =
    "Usage: qorscreen [OPTION]... [IMAGE [OUTPUT]]\n"
    "  or:  qorscreen --preview [OPTION]... [IMAGE]\n"
    "Turn a screen image (a text file, one line per row of an 80x25 screen) into\n"
    "BASIC source that paints the same texts at the same places with LOCATE and\n"
    "PRINT lines. An IMAGE of - is standard input, an OUTPUT of - standard output.\n"
    "\n"
    "  --number[=START[,STEP]]  begin every output line with a line number: START,\n"
    "                           START+STEP, ... (10,10 when not given); START is 0\n"
    "                           to 65529, STEP 1 to 65529. Line-numbered BASIC\n"
    "                           systems, PC-BASIC among them, need it\n"
    "  --utf8                   read the image as UTF-8 text and write each\n"
    "                           character as its code page 437 byte (error 13\n"
    "                           for each one that code page 437 lacks)\n"
    "  --colours=FILE, --colors=FILE\n"
    "                           paint the image in the colours of the colour\n"
    "                           layer FILE too (a grid of keys, then a legend:\n"
    "                           see qorscreen(1)), with COLOR statements\n"
    "  --shape=SHAPE            lines (the LOCATE and PRINT lines, as without the\n"
    "                           option), subroutine (the paint, then RETURN, for\n"
    "                           MERGE and GOSUB) or program (clear, paint, wait\n"
    "                           for a key, END); the last two are numbered as\n"
    "                           --number says (10,10 when not given)\n"
    "  --fields                 a data-entry program: runs of 2 or more _ are text\n"
    "                           fields, of 2 or more # numeric ones (no letter or\n"
    "                           digit may touch a run); the program edits them and\n"
    "                           appends each record to the data file\n"
    "  --data=FILE              the data file of --fields (DATA.DAT when not given)\n"
    "  --preview                paint the image on the terminal as its source\n"
    "                           would paint it, or write the painted screen as\n"
    "                           text where standard output is no terminal; no\n"
    "                           file is written\n"
    "  --color[=WHEN]           with --preview: colours in the text it writes\n"
    "                           where there is no terminal too (always, the\n"
    "                           default for --color alone), only on a terminal\n"
    "                           (auto, without the option), or nowhere (never)\n"
    "  --column-unit=UNIT       count the columns of the diagnostics in UNIT:\n"
    "                           'cell' (the default), the screen column the\n"
    "                           place is painted at (one per character with\n"
    "                           --utf8), or 'byte', the byte of the line in the\n"
    "                           file, as editors that count bytes want it\n"
    "  --import SOURCE DRAWING  read a screen held as BASIC source, a screen dump\n"
    "                           or ANSI art back into a drawing, and its colours\n"
    "                           into a colour layer (DRAWING's name with .col)\n"
    "  --from=KIND              what the image is: text (a drawing), basic,\n"
    "                           screen (a dump of 4000 bytes) or ansi; found by\n"
    "                           the content when not given\n"
    "  -h, --help               show this help and end\n"
    "  -V, --version            show the version and licence and end\n"
    "  --                       end of the options: what follows are names\n"
    "\n"
    "With both names the conversion is a quiet job: nothing is drawn, and only a\n"
    "failure or a warning is said, on standard error. A name that is missing or\n"
    "empty is asked for in a 45-character field on the terminal, with the default\n"
    "SCREEN.TXT for the image and SCREEN.BAS for the output. Keys in the field:\n"
    "Left, Right, Ins (overtype/insert), Del, Backspace; Enter accepts, Esc ends\n"
    "the program without opening any file. Names that come as lines (from a pipe,\n"
    "or on a dumb terminal) are taken as typed; an empty line takes the default.\n"
    "\n"
    "Where the BASIC would not paint the drawing as drawn (text past column 80,\n"
    "a tab or another control byte that PRINT acts on, rows after the 25th, ...),\n"
    "a warning 'FILE:ROW:COL: warning: ...' goes to standard error; the output\n"
    "is written all the same. With --number no line is over 255 characters.\n"
    "\n"
    "CR LF, LF CR, CR and LF each end an image line. The output takes the place\n"
    "of an existing file only once all of it is written: a failed run leaves the\n"
    "previous output as it was. A failure is said on standard error as\n"
    "'qorscreen: NAME: Message', with the system's reason where there is one, or\n"
    "as 'FILE:ROW:COL: error: Message' where it has a place in the image.\n"
    "\n"
    "Exit status: 0 when the conversion is done; 1 when Esc ended a prompt; 2 for\n"
    "a wrong option or a third name; otherwise the number of the error (53 File\n"
    "not found, 61 Disk full, 76 Path not found, ...).\n"
    "\n"
    "See qorscreen(1) for the screen-image format and the generated source.\n";

namespace {

// Option codes past every character, so that getopt's optopt tells them from short options.
enum OptionCode : int {
  // The other codes count up from this one (kUtf8Option is 257), and the default case of the scan
  // takes any optopt from here on as a long option, so this must stay the smallest.
  kNumberOption = 256,
  kUtf8Option,
  kPreviewOption,
  kColumnUnitOption,
  kColoursOption,
  kColourWhenOption,
  kShapeOption,
  kFieldsOption,
  kDataOption,
  kImportOption,
  kFromOption,
  kHelpOption,
  kVersionOption
};

// The null flag makes getopt_long return the code itself. An optional argument is taken only after
// "=": in "--number 100" the 100 is a name. Both spellings of the layer option share a code, and
// "--color", though it begins "--colors", is matched exactly first. The all-null entry ends the
// table for getopt_long and has to stay last.
constexpr option kOptions[] = {
    {"number", optional_argument, nullptr, kNumberOption},
    {"utf8", no_argument, nullptr, kUtf8Option},
    {"preview", no_argument, nullptr, kPreviewOption},
    {"column-unit", required_argument, nullptr, kColumnUnitOption},
    {"colours", required_argument, nullptr, kColoursOption},
    {"colors", required_argument, nullptr, kColoursOption},
    {"color", optional_argument, nullptr, kColourWhenOption},
    {"shape", required_argument, nullptr, kShapeOption},
    {"fields", no_argument, nullptr, kFieldsOption},
    {"data", required_argument, nullptr, kDataOption},
    {"import", no_argument, nullptr, kImportOption},
    {"from", required_argument, nullptr, kFromOption},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

// Decimal digits only, within [least, kLastLineNumber]; text points past them on success.
bool ReadNumber(const char*& text, int least, int& value) {
  // The limit is tested after each digit, so n is never more than kLastLineNumber when it is
  // multiplied, and a digit string of any length is refused before n could overflow.
  long n = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > kLastLineNumber) return false;
  }
  // No digit at all is a failure, which also refuses a sign or a leading space: "-5" stops at its
  // first character.
  if (p == text || n < least) return false;
  // Both results are set only here, so a refused number leaves value and text as they were.
  value = static_cast<int>(n);
  text = p;
  return true;
}

// "START" or "START,STEP".
bool ReadNumbering(const char* text, int& first, int& step) {
  // Set afresh each time, so that in "--number=100,5 --number=200" the second option does not keep
  // the step 5. A later "--number" without a value does not come here and keeps what was read
  // before.
  first = kDefaultFirstLine;
  step = kDefaultLineStep;
  if (!ReadNumber(text, 0, first)) return false;
  if (*text == '\0') return true;
  // Steps past the comma as it tests it; "10x" ends here.
  if (*text++ != ',') return false;
  // A step of 0 would give every line the same number, hence the least of 1. The text must also
  // end after it: "10,20x" and "10," both fail.
  return ReadNumber(text, 1, step) && *text == '\0';
}

// The match is exact, case included; an unknown word leaves shape as it was.
bool ReadShape(std::string_view text, Shape& shape) {
  if (text == "lines") {
    shape = Shape::kLines;
  } else if (text == "subroutine") {
    shape = Shape::kSubroutine;
  } else if (text == "program") {
    shape = Shape::kProgram;
  } else {
    return false;
  }
  return true;
}

// The data file's name goes into a string literal of the program: printable ASCII without the
// double quote, which would end it.
bool GoodDataName(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  // Bytes past 127 are refused whether char is signed or not: they come out either below the space
  // or above the tilde.
  for (const char ch : name)
    if (ch < ' ' || ch > '~' || ch == '"') return false;
  return true;
}

// The kinds --from names.
bool ReadKind(std::string_view text, ImageKind& kind) {
  constexpr std::pair<std::string_view, ImageKind> kKinds[] = {{"text", ImageKind::kText},
                                                               {"basic", ImageKind::kBasic},
                                                               {"screen", ImageKind::kScreen},
                                                               {"ansi", ImageKind::kAnsi}};
  for (const auto& [name, value] : kKinds)
    if (text == name) {
      kind = value;
      return true;
    }
  return false;
}

// Starts from a new CommandLine, so nothing read before the problem, half-set numbering included,
// reaches the caller.
CommandLine Wrong(std::string problem) {
  CommandLine line;
  line.request = Request::kUsageError;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  Options& o = line.options;
  bool shapeGiven = false, dataGiven = false;
  // Zero rather than 1 makes GNU getopt reset its inner state too, such as its place within a
  // group like -hV.
  optind = 0;  // a fresh scan, also when the options were read before
  opterr = 0;  // the messages are ours
  // getopt_long moves the names behind the options as it goes, so that at the end they stand from
  // optind on. The short options have no leading colon, so a missing argument comes back as '?'
  // like an unknown option, and the default case tells them apart.
  for (int c; (c = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1;) {
    switch (c) {
      case kNumberOption:
        o.lineNumbers = true;
        if (optarg && !ReadNumbering(optarg, o.firstLineNumber, o.lineNumberStep))
          return Wrong("invalid --number value '" + std::string(optarg) +
                       "': START is 0 to 65529, STEP 1 to 65529");
        break;
      case kUtf8Option:
        o.utf8Image = true;
        break;
      case kShapeOption:
        if (!ReadShape(optarg, o.shape))
          return Wrong("invalid --shape value '" + std::string(optarg) +
                       "': it is lines, subroutine or program");
        // Remembered apart from the value, since --fields later has to tell "--shape=lines" from a
        // shape nobody chose.
        shapeGiven = true;
        break;
      case kFieldsOption:
        o.fields = true;
        break;
      case kDataOption:
        if (!GoodDataName(optarg))
          return Wrong("invalid --data value " + QuotedName(optarg) +
                       ": a name of 1 to 200 printable ASCII characters without '\"'");
        o.dataFile = optarg;
        dataGiven = true;
        break;
      case kPreviewOption:
        // The requests have a rank, whatever their order: help, then version, import, preview, and
        // conversion last. Here preview replaces conversion alone, so "--preview --import" and
        // "--import --preview" both import.
        if (line.request == Request::kConvert) line.request = Request::kPreview;
        break;
      case kColumnUnitOption:
        if (std::string_view(optarg) == "cell") {
          o.columnUnit = ColumnUnit::kCell;
        } else if (std::string_view(optarg) == "byte") {
          o.columnUnit = ColumnUnit::kByte;
        } else {
          return Wrong("invalid --column-unit value " + QuotedName(optarg) +
                       ": it is 'cell' or 'byte'");
        }
        break;
      case kColoursOption:
        // An empty colourLayer stands for no layer at all, so "--colours=" would otherwise be
        // passed over in silence.
        if (*optarg == '\0') return Wrong("the --colours file name is empty");
        o.colourLayer = optarg;
        line.colours = optarg;
        break;
      case kColourWhenOption: {
        // "--color" alone means always, while "--color=" gives an empty word and is refused. In
        // "--color never" the second word is taken as a name.
        const std::string when = optarg ? optarg : "always";
        if (when == "always" || when == "yes" || when == "force") {
          o.previewColour = ColourWhen::kAlways;
        } else if (when == "auto" || when == "tty" || when == "if-tty") {
          o.previewColour = ColourWhen::kAuto;
        } else if (when == "never" || when == "no" || when == "none") {
          o.previewColour = ColourWhen::kNever;
        } else {
          return Wrong("invalid argument '" + when +
                       "' for '--color': always, auto or never (a colour layer is --colours=FILE)");
        }
        break;
      }
      case kImportOption:
        if (line.request == Request::kConvert || line.request == Request::kPreview)
          line.request = Request::kImport;
        break;
      case kFromOption:
        if (!ReadKind(optarg, o.imageKind))
          return Wrong("invalid --from value '" + std::string(optarg) +
                       "': text, basic, screen or ansi");
        break;
      case 'h':
      case kHelpOption:
        line.request = Request::kHelp;
        break;
      case 'V':
      case kVersionOption:
        // Help outranks version, so -hV and -Vh both show the help. A wrong option after either is
        // still a usage error, as the scan goes on.
        if (line.request != Request::kHelp) line.request = Request::kVersion;
        break;
      default:
        // optopt holds the option's code when a known long option lacks its argument or was given
        // one it does not take: "--utf8=1" leaves 257 here.
        if (optopt >= kNumberOption) {
          // The first entry with the code gives the name, so a "--colors" without its file is
          // reported as '--colours'.
          for (const option& opt : kOptions)
            if (opt.name && opt.val == optopt)
              return Wrong("option '--" + std::string(opt.name) +
                           (opt.has_arg == required_argument ? "' requires an argument"
                                                             : "' doesn't allow an argument"));
        }
        // An unknown short option leaves its own character in optopt, and an unknown or ambiguous
        // long one leaves 0, which goes on to the next line.
        if (optopt > 0) return Wrong("invalid option -- '" + std::string(1, char(optopt)) + "'");
        // getopt has already stepped past the argument it refused, so that is the one before
        // optind.
        return Wrong("unrecognized option '" + std::string(argv[optind - 1]) + "'");
    }
  }
  for (int i = optind; i < argc; ++i) line.names.emplace_back(argv[i]);
  // The fields are edited by a whole program, which appends to the data file.
  if (o.fields && shapeGiven && o.shape != Shape::kProgram)
    return Wrong("--fields makes a program: it does not go with --shape other than program");
  // Must follow the check above, which needs the shape as the user gave it.
  if (o.fields) o.shape = Shape::kProgram;
  if (dataGiven && !o.fields) return Wrong("--data names the data file of --fields, not given");
  // Import needs both names, as neither is asked for here; a third is named in the message, while
  // too few get the general one.
  if (line.request == Request::kImport && line.names.size() != 2)
    return line.names.size() > 2 ? Wrong("extra operand " + QuotedName(line.names[2]))
                                 : Wrong("--import takes two names: SOURCE and DRAWING");
  // Two names at most: a third is most often a drawing that a glob put in the output's place. A
  // preview writes nothing, so it takes the image's name alone.
  const std::size_t most = line.request == Request::kPreview ? 1 : 2;
  // Help and version are left out, so names beside them are ignored. names[most] is the first one
  // too many: the second for a preview, the third for a conversion.
  if ((line.request == Request::kConvert || line.request == Request::kPreview) &&
      line.names.size() > most)
    return Wrong("extra operand " + QuotedName(line.names[most]));
  // Standard input can be read through only once, so "-" cannot serve for both. This looks at the
  // first name only, the image's, and does nothing when no name was given.
  if (o.colourLayer == "-" && !line.names.empty() && line.names[0] == "-")
    return Wrong("standard input cannot be both the image and the colour layer");
  return line;
}

}  // namespace qorscreen
