// Paper sizes as the machine names them: a name such as "a4" or "letter" (in
// any case) and its width and height in PostScript points, from the
// program's own table of sizes (paper_sizes.h).
//
// The machine's default paper is read as the print system's paper library
// documents it, and as Debian 12's release of it reads it, so that the PDFs
// take the paper groff, enscript and the printers take: the variable
// PAPERSIZE; else the file the variable PAPERCONF names (when it is set and
// not empty), else the file /etc/papersize; else Letter. The file counts
// only when it is a regular file (through links) of at most 4096 bytes; its
// paper is its first word that does not start a comment ('#' to the end of
// the line), words being split at ASCII white space. A file that does not
// exist names no paper. On Windows no file is read: the default is
// PAPERSIZE, else the paper of the user's locale, else Letter; and in the
// browser edition PAPERSIZE, else Letter.
//
// A PAPERSIZE that is set but empty counts as unset on every host. The
// file is never waited on and never read when it is not a regular file (a
// FIFO, a device, a directory): it is looked at before it is opened, opened
// without waiting, and looked at again once open.

#ifndef QUADSHEETS_SERVICES_PDF_PAPER_H_
#define QUADSHEETS_SERVICES_PDF_PAPER_H_

#include <string>

namespace quadsheets {

struct PaperSize {
  std::string name;  // as the table spells it
  double width = 0;  // points, 72 to the inch
  double height = 0;
};

// The largest paper file that is read.
inline constexpr long kMostPaperFileBytes = 4096;

// Looks up the paper `name`, or the machine's default paper when `name` is
// empty. Returns "" with `size` filled, or the one-line reason (without the
// program's name or a newline) that no paper can be had: an unknown name,
// or a paper file that cannot be read or is not a regular file of at most
// kMostPaperFileBytes.
std::string LookUpPaper(const std::string& name, PaperSize* size);

// The machine's default paper's name, spelled as the table spells it when
// it is the table's, else as it was written where it was found; or "" with
// `problem` set when the paper file cannot be used. Exposed for
// the tests, which compare it with the print system's own reading.
std::string DefaultPaperName(std::string* problem);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_PAPER_H_
