#include "model/input_fault.h"

#include <string>

#include "base/globals.h"

namespace model {

namespace {

[[noreturn]] void stop_on(std::string_view record, fio::Status status, long console_line) {
  const char* what = status == fio::Status::end ? "END OF INPUT FILE" : "UNREADABLE VALUE";
  fio::write_list(6, " *** ER", "ROR IN THE STRUCTURE INPUT: ", what, " WHILE READING THE ", record);
  fio::write(1, "(' *** ERROR IN THE STRUCTURE INPUT AT INPUT LINE',I6,': ',A,' WHILE READING THE ',A)",
             console_line, what, record);
  if (status != fio::Status::end) {
    // The user has to find the bad value: show the line the read stopped in.
    std::string line;
    fio::backspace(5);
    if (fio::read_record(5, line) == fio::Status::ok) fio::write(6, "(1X,A)", line);
  }
  kv::stop_run(1, "STRUCTURE INPUT ENDED ON AN INPUT ERROR");
}

}  // namespace

void input_fault(std::string_view record, fio::Status status) {
  // The console names the line the read stopped in (the end: the last line).
  stop_on(record, status, fio::record_number(5));
}

void record_fault(std::string_view record, fio::Status status, long record_line) {
  const long stopped = fio::record_number(5);
  if (stopped <= record_line) stop_on(record, status, stopped);
  // A record that ran on is most often one value short: it took the next
  // line's first item for its last field. Its own line is the one to mend.
  const std::string what = std::string(record) +
                           fio::format("(' OF INPUT LINE',I6,', WHICH RAN ON TO LINE',I6,' (IS IT A VALUE SHORT?)')",
                                       record_line, stopped);
  stop_on(what, status, record_line);
}

}  // namespace model
