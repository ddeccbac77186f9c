/*
 * Supplies the text printed for -h/--help as one fixed string. Nothing in it is computed, so every
 * option, default and exit status it describes must be kept in step by hand with the parser,
 * FillCriteria, the printers and UpdateIndex. Several statements can be checked against code: an
 * empty -p becomes "." in FillCriteria; 0 for --min-size and --max-size is the options' "no
 * bound"; -j 0 is TCliOptions's one-thread-per-processor default; and the CSV header and CRLF row
 * ends are the ones TCsvPrinter writes.
 */
#include "CliOptions.h"

namespace zelk::cli {

// Returns the text by value, built from the literal on each call. It takes no parameters, so the
// program name "zelkfind" and the option spellings are fixed in it, and they must change together
// with the long option names ParseCommandLine accepts whenever an option is renamed. The CHOICE
// values yes, no and any stand for TAttributeChoice's Set, Unset and Ignore, which StatusOf in the
// criteria builder turns into fsSet, fsUnset and fsIgnore. "any" is the default because each
// attribute field starts as Ignore.
std::string HelpText() {
  // A raw string literal, so quotes, "*", "<" and ">" need no escaping. The text begins directly
  // with "Usage:" and ends with the line break before the closing delimiter, so it can be printed
  // as it is. A line of text holding the sequence )" would end the literal early. The exit
  // statuses follow UpdateIndex's ExitSignalBase and the watcher's 128 plus the signal number:
  // Ctrl-C is SIGINT (2), giving 130, and SIGTERM (15) gives 143. UpdateIndex's ExitError of 2 is
  // the status given for an index that could not be written or for a missing folder.
  return R"(Usage: zelkfind [options] [PATTERN]

Searches folders for files and folders whose names match PATTERN and, with -c,
whose content holds a phrase. Prints each match's full path as it is found.

PATTERN is a name pattern with "*" (any run of characters) and "?" (one
character), matched without regard to letter case (Unicode case folding, as
the content search folds: "σίσυφος" finds "ΣΊΣΥΦΟΣ"); several patterns are
separated by ";". Each is wrapped in "*" (so "report" finds "my_report.txt")
unless --exact is given. Without PATTERN every entry matches. Each entry is
printed once, however many patterns or folders reach it.

Where to search:
  -p, --paths SPECS       folders to search, separated by ";" (default: the
                          current folder); may be given more than once.
                          A folder may carry a mark: "<folder" searches that
                          folder only, ">folder" always includes subfolders,
                          "N>folder" goes at most N levels deep, and
                          "MIN-MAX>folder" reports only entries from level MIN
                          to MAX (the folder itself is level 1; levels from 0
                          to 65535, MAX 0 for no limit). A folder inside
                          another one of the search is searched once.
  -n, --no-subfolders     do not descend into subfolders
      --min-level N       report only entries at level N or deeper
      --max-level N       enter at most N levels (0: no limit)
      --path-filter PAT   folder filter, may be repeated: ">PAT" enters only
                          folders whose path (ending in "/") matches PAT,
                          "<PAT" skips folders that match, with what is below

Which entries:
  -e, --exact             use PATTERN as it is, without the "*" around it
      --filter PAT        name filter, may be repeated, first match decides:
                          "PAT" or "<PAT" rejects names that match, ">PAT"
                          accepts them; a name without "." is also tried with
                          a "." appended, so "*." means names without extension
                          and "Makefile" names Makefile
      --min-size SIZE     at least SIZE bytes; K, M, G, T suffixes (1024-based)
      --max-size SIZE     at most SIZE bytes (0 means no bound for both)
      --modified RANGE    last write time in RANGE
      --created RANGE     creation time in RANGE
      --accessed RANGE    last access time in RANGE
                          RANGE is FROM..TO, FROM.. or ..TO, or one value for
                          FROM..itself. A value is YYYY-MM-DD (the whole day),
                          YYYY-MM-DD HH:MM[:SS] (that instant) or HH:MM[:SS]
                          (the time of day on any date, 00:00 included);
                          bounds are inclusive, in local time, compared in
                          whole seconds (the time -l shows).
      --archive CHOICE    regular files (yes), or anything else (no)
      --hidden CHOICE     names beginning with "." (yes) or not (no); "no"
                          also keeps the search out of hidden folders
      --system CHOICE     entries on kernel file systems such as /proc (yes)
                          or not (no)
      --temporary CHOICE  entries on a tmpfs file system (yes) or not (no)
                          CHOICE is yes, no or any (the default: no condition)

Content:
  -c, --contains PHRASE   only files that contain PHRASE. Each file is read in
                          one encoding: the one its byte-order mark names
                          (UTF-8, UTF-16); else UTF-8 when the whole file is
                          valid UTF-8; else the legacy code page (GB18030)
                          when the whole file is text in it; else its bytes
                          as they are (ASCII is found as grep -F finds it)
      --case              match PHRASE with letter case
  -w, --word              match PHRASE as a whole word
      --documents         with -c: also look inside documents, by their
                          names: PDF, Word/Excel/PowerPoint (.docx .xlsx
                          .pptx), OpenDocument (.odt .ods .odp), EPUB and
                          archives (.zip .tar .tar.gz/.bz2/.xz/.zst .7z),
                          archives' members searched like files (nested
                          documents too); the text is kept in a cache under
                          $XDG_CACHE_HOME/zelk/text; a document that cannot
                          be read is named on stderr like an unreadable file

Output:
  -0, --null              end each path with a NUL byte instead of a line break
  -l, --details           print size, modified time and attributes before the
                          path, separated by tabs; attributes are letters in
                          the order RHSDAVNTPLCE (read-only, hidden, system,
                          directory, archive, device, normal, temporary,
                          sparse, link, compressed, encrypted), "-" if unset;
                          "?" fields for an entry that could not be examined;
                          a folder's size is "-" (it has none of its own; the
                          size filters count it as 0)
      --lines             with -c: print each line that holds the phrase as
                          PATH:LINE:TEXT (LINE from 1), in UTF-8, read in the
                          file's one encoding; a file without a byte-order
                          mark that holds a NUL byte anywhere is binary:
                          "Binary file PATH matches"; of a line over 1 MiB,
                          1 MiB from its start or from a little before its
                          first match, marked with U+2026 where it was cut
                          (with --documents: PATH{MEMBER}:LINE:TEXT for a
                          member of an archive, PATH{A}{B}: for B inside A)
      --format FORMAT     plain (the default) or csv: a header row and one
                          row per match with path, size, modified
                          (YYYY-MM-DDTHH:MM:SS) and attributes, RFC 4180
                          quoting, rows ending in CRLF; a field that is not
                          known (a folder's size, the details of an entry
                          that could not be examined) is empty
  -q, --quiet             no messages about folders that do not exist (the
                          exit status still tells)
  -j, --threads N         search on N threads (default 0: one per processor);
                          the output is the same, in the same order, for any N
  -h, --help              show this help and exit
      --version           show the version and exit

Name index:
      --update-index      build or refresh the name index of the -p folders
                          (each an indexed root), then exit: folders the index
                          already holds are refreshed (only folders whose
                          modification time changed are read again), the others
                          are added, and the index's other folders are kept;
                          kernel and network file systems below a folder are
                          left out; progress on stderr when it is a terminal
      --from-index        answer from the name index instead of walking the
                          folders: the same matches, output and order as the
                          walk with -j1 for the entries that were there when
                          the index was last brought up to date; each one is
                          checked on the disk before it is printed, so a file
                          deleted since is never printed and a changed one is
                          judged by what it is now. Every folder of -p must
                          lie inside an indexed folder (else exit status 2)
      --index FILE        the index file (default:
                          $XDG_CACHE_HOME/zelk/names.zelkidx, or
                          ~/.cache/zelk/names.zelkidx); one that cannot be used
                          (damaged, of another program or a newer version) is
                          named on stderr and rebuilt by --update-index
      --watch             with --update-index: then keep the index fresh until
                          stopped: changes below its folders reach the file
                          within seconds (fanotify where allowed, else inotify
                          on at most half the user's watches, and a refresh
                          every 10 minutes of the folders left unwatched)

Exit status: 0 when something matched, 1 when nothing did, 2 on a usage error,
when the search failed, when a folder to search does not exist or is no
folder, or when a folder or a file could not be read (each is named on stderr;
the rest is still searched), 130 when stopped by Ctrl-C and 143 by SIGTERM
(the matches found until then are printed).
With --update-index: 0 when the index was written, 2 when it could not be
written or a folder does not exist (the others are indexed), 130 and 143 when
stopped (the index file stays as it was; with --watch, as last written).
)";
}

}  // namespace zelk::cli
