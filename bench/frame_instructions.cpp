// The cost of equilibrium in instructions: callgrind counts of a whole
// program run (one thread, input, set-up and every step), which do not move
// with the load of a shared machine the way seconds do. Runs a program, and
// optionally a reference program beside it, on
//   - the yielding frames of yielding_frame_deck.h (UNBAL F), given as
//     BAYSxBAYSxSTOREYS, and
//   - the frame job of the frame generator (gen_nlth_frame.py 3 3 10 STEPS
//     0.005 0.5 100 1 0.3: the 3x3x10 frame with history files on the roof
//     corner), as `job` with UNBAL F and `job_t` with UNBAL T,
// and prints per deck the equations (NEQ), the instructions and instructions
// per step of each program with their ratio, whether the two reports agree
// once the time stamps and CPU seconds are masked, and the largest difference
// of the history files (the job's roof histories among them).
// Below the table: per program the exponent of instructions per step against
// NEQ over the yielding frames (least squares on the logarithms) and, at the
// largest frame, the share of the skyline factorisation (the reduction
// functions' inclusive instructions from callgrind_annotate).
//
//   frame_instructions PROGRAM [REFERENCE] [--frames LIST] [--steps N]
//                      [--generator GEN_NLTH_FRAME.PY] [--jobs N] [--dir DIR]
//
// LIST is comma-separated, by default 3x3x5,3x3x10,5x5x10,5x5x20,job,job_t.
// The job decks need the generator (--generator, or the environment variable
// KELVORAN_FRAME_GENERATOR; run by python3): without it they are skipped.
// --steps (3000) is the steps of every deck; --jobs (1) the valgrind runs at a
// time: on a shared machine no more than two. The decks, the reports, the
// history files and the callgrind files stay in DIR (by default a new folder
// under the temporary directory), one folder per deck and program; the decks
// run in the order of LIST. Given again, DIR keeps the runs that counted
// there with the same program and deck: a longer LIST adds to a table. Without
// valgrind on the PATH it says so and ends with status 0. Under callgrind a
// program runs many times slower than alone: the 3x3x10 job takes minutes,
// 5x5x20 far longer. A bench, not a test: CTest does not run it.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "process_run.h"
#include "yielding_frame_deck.h"

namespace {

namespace fs = std::filesystem;

struct Deck {
  std::string name;   // as given in the list
  int bays = 0;       // a yielding frame when > 0
  int storeys = 0;
  bool unbal = false;  // the job with UNBAL T
};

struct Run {
  long long ir = -1;     // instructions, -1 when the run gave no count
  double factor = -1.0;  // the factorisation's share of them, -1 when not asked
  int neq = 0;
  int status = 0;        // the program's exit status
};

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The deck's frame size as BAYSxBAYSxSTOREYS, or a job; false when neither.
bool parse_deck(const std::string& item, Deck& d) {
  d.name = item;
  if (item == "job" || item == "job_t") {
    d.unbal = item == "job_t";
    return true;
  }
  int a = 0, b = 0, s = 0;
  char x1 = 0, x2 = 0, extra = 0;
  if (std::sscanf(item.c_str(), "%d%c%d%c%d%c", &a, &x1, &b, &x2, &s, &extra) != 5 || x1 != 'x' || x2 != 'x' ||
      a < 1 || a != b || s < 1) {
    std::fprintf(stderr, "frame %s: give it as BAYSxBAYSxSTOREYS (as 3x3x10; the bays the same both ways), or job, "
                         "job_t\n", item.c_str());
    return false;
  }
  d.bays = a;
  d.storeys = s;
  return true;
}

// The generator's job deck, with UNBAL T when asked (the fourth value of the
// method record, AVERAGE 0.0 F F).
bool write_job(const std::string& generator, int steps, bool unbal, const fs::path& deck) {
  const std::string cmd = "python3 " + quoted(generator) + " 3 3 10 " + std::to_string(steps) +
                          " 0.005 0.5 100 1 0.3 > " + quoted(deck.string());
  if (std::system(cmd.c_str()) != 0) return false;
  if (!unbal) return true;
  std::istringstream in(kvbench::read_text(deck));
  std::string text, line;
  bool done = false;
  while (std::getline(in, line)) {
    if (!done && line == "AVERAGE 0.0 F F") {
      line.back() = 'T';
      done = true;
    }
    text += line + '\n';
  }
  std::ofstream(deck) << text;
  return done;
}

long long callgrind_total(const fs::path& cg) {
  std::ifstream in(cg);
  std::string line;
  long long total = -1;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0) return std::atoll(line.c_str() + 8);
    if (line.rfind("totals:", 0) == 0) total = std::atoll(line.c_str() + 7);
  }
  return total;
}

long long digits_of(const std::string& s) {
  long long v = 0;
  for (const char c : s)
    if (c >= '0' && c <= '9') v = 10 * v + (c - '0');
  return v;
}

// The reduction functions of the skyline solver (of the stiffness with its
// loads, and of the matrices carried along with it), by the names their
// profile lines carry; the kernels they call are inside their inclusive
// counts. The first name of the namespace on the line is the function's own:
// a template argument may name a reduction too.
bool is_reduction(const std::string& function) {
  const std::string space = "solvers::detail::";
  const std::size_t at = function.find(space);
  if (at == std::string::npos) return false;
  for (const char* n : {"reduce_matrix_and_loads<", "reduce_carried<"})
    if (function.compare(at + space.size(), std::char_traits<char>::length(n), n) == 0) return true;
  return false;
}

// Inclusive instructions of the reduction functions over all, from
// callgrind_annotate; neither calls the other, so none is counted twice.
double factor_share(const fs::path& cg, long long total) {
  const fs::path text = cg.string() + ".inclusive.txt";
  const std::string cmd = "callgrind_annotate --inclusive=yes --threshold=100 " + quoted(cg.string()) + " > " +
                          quoted(text.string()) + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0 || total <= 0) return -1.0;
  std::ifstream in(text);
  std::string line;
  long long sum = 0;
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] < '0' || line[first] > '9') continue;
    const std::size_t blank = line.find(' ', first);
    if (blank == std::string::npos || !is_reduction(line.substr(blank))) continue;
    sum += digits_of(line.substr(first, blank - first));
  }
  return static_cast<double>(sum) / static_cast<double>(total);
}

int free_equations(const fs::path& report) {
  std::ifstream in(report);
  std::string line;
  const std::string key = "NUMBER OF FREE DEGREES OF FREEDOM";
  while (std::getline(in, line)) {
    const std::size_t at = line.find(key);
    if (at != std::string::npos) return static_cast<int>(digits_of(line.substr(at + key.size())));
  }
  return 0;
}

// One program on one deck under callgrind, in a folder of its own (the
// history files carry fixed names). A run that has already counted there with
// the same program and deck (status.txt: the program, then its exit status)
// is taken as it stands.
Run run_callgrind(const std::string& exe, const fs::path& folder, const std::string& deck, bool profile) {
  Run r;
  std::string done_exe;
  std::ifstream done(folder / "status.txt");
  if (std::getline(done, done_exe) && done_exe == exe && (done >> r.status) &&
      (r.ir = callgrind_total(folder / "cg.out")) > 0) {
    r.neq = free_equations(folder / (deck + ".out"));
    if (profile) r.factor = factor_share(folder / "cg.out", r.ir);
    return r;
  }
  const std::string cmd = "cd " + quoted(folder.string()) + " && printf '%s\\n%s\\n%s\\n' " + quoted(folder.string()) +
                          " " + quoted(deck + ".dat") + " " + quoted(deck + ".out") +
                          " | OMP_NUM_THREADS=1 valgrind --tool=callgrind --callgrind-out-file=cg.out " + quoted(exe) +
                          " > console.txt 2> valgrind.txt";
  const int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.ir = callgrind_total(folder / "cg.out");
  if (r.ir > 0) std::ofstream(folder / "status.txt") << exe << '\n' << r.status << '\n';
  r.neq = free_equations(folder / (deck + ".out"));
  if (profile) r.factor = factor_share(folder / "cg.out", r.ir);
  return r;
}

std::vector<std::string> lines_of(const fs::path& p) {
  std::istringstream in(kvbench::read_text(p));
  std::vector<std::string> v;
  std::string line;
  while (std::getline(in, line)) v.push_back(line);
  return v;
}

struct HistoryDiff {
  std::string id;      // the request's ID as the file's heading line gives it
  double max = 0.0;    // the largest difference of a value
  std::size_t line = 0, field = 0;  // where it is, from 1
  double a = 0.0, b = 0.0;           // the two values there
  std::vector<double> by_field;      // the largest difference of each value of a line
  bool shape = false;  // the lengths differ, or a line's words that are not numbers
};

// The numbers of a line of fixed-width fields, which may run into each other
// (an exponent of two digits ends a value); its other words, without blanks,
// go to rest.
std::vector<double> numbers_of(const std::string& line, std::string& rest) {
  static const std::regex number("[-+]?([0-9]+\\.[0-9]*|\\.[0-9]+)(E[-+][0-9]{2})?|[-+]?[0-9]+");
  std::vector<double> v;
  rest.clear();
  std::size_t from = 0;
  for (auto m = std::sregex_iterator(line.begin(), line.end(), number); m != std::sregex_iterator(); ++m) {
    rest += line.substr(from, static_cast<std::size_t>(m->position()) - from) + '#';
    from = static_cast<std::size_t>(m->position() + m->length());
    v.push_back(std::strtod(m->str().c_str(), nullptr));
  }
  rest += line.substr(from);
  // A sign takes the blank before a value: the blanks say nothing.
  rest.erase(std::remove(rest.begin(), rest.end(), ' '), rest.end());
  return v;
}

// Two history files of the same request, value by value; the lines with time
// stamps are left out.
HistoryDiff compare_history(const fs::path& a, const fs::path& b) {
  HistoryDiff d;
  const std::vector<std::string> la = lines_of(a), lb = lines_of(b);
  d.shape = la.size() != lb.size();
  if (la.size() > 4) {
    const std::size_t end = la[4].find_last_not_of(' ');
    const std::size_t start = la[4].find_last_of(' ', end);
    if (end != std::string::npos) d.id = la[4].substr(start == std::string::npos ? 0 : start + 1, end - start);
  }
  std::string ra, rb;
  for (std::size_t i = 0; i < std::min(la.size(), lb.size()); ++i) {
    if (la[i].find("TIME:") != std::string::npos) continue;
    const std::vector<double> va = numbers_of(la[i], ra), vb = numbers_of(lb[i], rb);
    if (ra != rb || va.size() != vb.size()) d.shape = true;
    if (d.by_field.size() < va.size()) d.by_field.resize(va.size(), 0.0);
    for (std::size_t k = 0; k < std::min(va.size(), vb.size()); ++k) {
      d.by_field[k] = std::max(d.by_field[k], std::fabs(va[k] - vb[k]));
      if (std::fabs(va[k] - vb[k]) > d.max) {
        d.max = std::fabs(va[k] - vb[k]);
        d.line = i + 1;
        d.field = k + 1;
        d.a = va[k];
        d.b = vb[k];
      }
    }
  }
  return d;
}

std::vector<HistoryDiff> compare_histories(const fs::path& a, const fs::path& b) {
  std::set<std::string> names;
  for (const fs::path& dir : {a, b})
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("temp", 0) == 0 && e.path().extension() == ".out") names.insert(n);
    }
  std::vector<HistoryDiff> v;
  for (const std::string& n : names) {
    HistoryDiff d;
    if (fs::exists(a / n) && fs::exists(b / n)) d = compare_history(a / n, b / n);
    else d.shape = true;
    if (d.id.empty()) d.id = n;
    else d.id = n + " (" + d.id + ")";
    v.push_back(d);
  }
  return v;
}

// The slope of log(y) against log(x) by least squares; NaN below two points.
double loglog_slope(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  if (n < 2) return std::nan("");
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double lx = std::log(x[i]), ly = std::log(y[i]);
    sx += lx;
    sy += ly;
    sxx += lx * lx;
    sxy += lx * ly;
  }
  const double den = n * sxx - sx * sx;
  return den > 0.0 ? (n * sxy - sx * sy) / den : std::nan("");
}

std::string grouped(long long v) {
  const std::string d = std::to_string(v);
  std::string s;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0 && d[i - 1] != '-') s += ',';
    s += d[i];
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> exes;
  std::string list = "3x3x5,3x3x10,5x5x10,5x5x20,job,job_t";
  const char* env_generator = std::getenv("KELVORAN_FRAME_GENERATOR");
  std::string generator = env_generator != nullptr ? env_generator : "";
  int steps = 3000, jobs = 1;
  fs::path dir;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    const bool has_value = a + 1 < argc;
    if (arg == "--frames" && has_value) list = argv[++a];
    else if (arg == "--steps" && has_value) steps = std::max(2, std::atoi(argv[++a]));
    else if (arg == "--generator" && has_value) generator = argv[++a];
    else if (arg == "--jobs" && has_value) jobs = std::max(1, std::atoi(argv[++a]));
    else if (arg == "--dir" && has_value) dir = argv[++a];
    else if (arg.rfind("--", 0) != 0 && exes.size() < 2) exes.push_back(fs::absolute(arg).string());
    else exes.clear(), a = argc;
  }
  if (exes.empty()) {
    std::fprintf(stderr,
                 "usage: %s PROGRAM [REFERENCE] [--frames 3x3x5,3x3x10,...,job,job_t] [--steps N]\n"
                 "       [--generator GEN_NLTH_FRAME.PY] [--jobs N] [--dir DIR]\n",
                 argv[0]);
    return 2;
  }
  if (std::system("valgrind --version > /dev/null 2>&1") != 0) {
    std::printf("valgrind not found: the instruction counts are skipped\n");
    return 0;
  }
  for (const std::string& e : exes)
    if (!fs::exists(e)) {
      std::fprintf(stderr, "%s: no such program\n", e.c_str());
      return 2;
    }

  std::vector<Deck> decks;
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    Deck d;
    if (comma > from && !parse_deck(list.substr(from, comma - from), d)) return 2;
    if (comma > from) decks.push_back(d);
    from = comma + 1;
  }
  if (dir.empty()) dir = fs::temp_directory_path() / ("kelvoran_instructions_" + std::to_string(::getpid()));
  fs::create_directories(dir);

  // The decks, each copied into one folder per program.
  std::vector<Deck> kept;
  for (const Deck& d : decks) {
    const fs::path deck = dir / (d.name + ".dat");
    if (d.bays > 0) {
      kvbench::YieldingFrame f;
      f.bays = d.bays;
      f.storeys = d.storeys;
      f.steps = steps;
      std::ofstream(deck) << kvbench::yielding_frame_deck(f);
    } else if (generator.empty()) {
      std::printf("%s: skipped, no frame generator (--generator or KELVORAN_FRAME_GENERATOR)\n", d.name.c_str());
      continue;
    } else if (!write_job(generator, steps, d.unbal, deck)) {
      std::printf("%s: skipped, the generator %s failed or its deck has no line AVERAGE 0.0 F F\n", d.name.c_str(),
                  generator.c_str());
      continue;
    }
    for (std::size_t e = 0; e < exes.size(); ++e) {
      const fs::path folder = dir / (d.name + "." + std::to_string(e));
      fs::create_directories(folder);
      if (kvbench::read_text(folder / deck.filename()) != kvbench::read_text(deck)) {
        fs::remove(folder / "status.txt");
        fs::copy_file(deck, folder / deck.filename(), fs::copy_options::overwrite_existing);
      }
    }
    kept.push_back(d);
  }
  if (kept.empty()) return 2;

  // The factorisation's share is asked at the largest yielding frame.
  std::size_t largest = kept.size();
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (kept[i].bays > 0 && (largest == kept.size() || kept[i].bays * kept[i].bays * kept[i].storeys >
                                                           kept[largest].bays * kept[largest].bays * kept[largest].storeys))
      largest = i;

  std::printf("callgrind, OMP_NUM_THREADS=1, whole process, %d steps; %d run(s) at a time; folders in %s\n", steps,
              jobs, dir.string().c_str());
  for (std::size_t e = 0; e < exes.size(); ++e)
    std::printf("  %s: %s\n", e == 0 ? "program  " : "reference", exes[e].c_str());
  std::fflush(stdout);

  const std::size_t count = kept.size() * exes.size();
  std::vector<Run> runs(count);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < std::min<int>(jobs, static_cast<int>(count)); ++t)
    pool.emplace_back([&] {
      for (std::size_t k; (k = next++) < count;) {
        const std::size_t i = k / exes.size(), e = k % exes.size();
        const fs::path folder = dir / (kept[i].name + "." + std::to_string(e));
        runs[k] = run_callgrind(exes[e], folder, kept[i].name, i == largest);
      }
    });
  for (std::thread& t : pool) t.join();

  const bool two = exes.size() == 2;
  std::printf("\n%-8s %6s %16s %12s", "deck", "NEQ", "Ir program", "Ir/step");
  if (two) std::printf(" %16s %12s %7s  %-8s %s", "Ir reference", "Ir/step", "ratio", "reports", "history max |diff|");
  std::printf("\n");
  std::vector<std::vector<HistoryDiff>> histories(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Run& p = runs[i * exes.size()];
    std::printf("%-8s %6d %16s %12s", kept[i].name.c_str(), p.neq, p.ir < 0 ? "failed" : grouped(p.ir).c_str(),
                p.ir < 0 ? "-" : grouped(p.ir / steps).c_str());
    if (two) {
      const Run& r = runs[i * exes.size() + 1];
      const fs::path a = dir / (kept[i].name + ".0"), b = dir / (kept[i].name + ".1");
      const bool same = kvbench::masked(a / (kept[i].name + ".out")) == kvbench::masked(b / (kept[i].name + ".out"));
      histories[i] = compare_histories(a, b);
      double worst = 0.0;
      bool shape = false;
      for (const HistoryDiff& h : histories[i]) {
        worst = std::max(worst, h.max);
        shape = shape || h.shape;
      }
      std::printf(" %16s %12s", r.ir < 0 ? "failed" : grouped(r.ir).c_str(),
                  r.ir < 0 ? "-" : grouped(r.ir / steps).c_str());
      if (p.ir > 0 && r.ir > 0) std::printf(" %7.3f", static_cast<double>(p.ir) / static_cast<double>(r.ir));
      else std::printf(" %7s", "-");
      std::printf("  %-8s ", same ? "same" : "DIFFER");
      if (histories[i].empty()) std::printf("no history files");
      else std::printf("%.5E%s", worst, shape ? " (and the layout)" : "");
    }
    for (std::size_t e = 0; e < exes.size(); ++e)
      if (runs[i * exes.size() + e].status != 0)
        std::printf("  [%s exit status %d]", e == 0 ? "program" : "reference", runs[i * exes.size() + e].status);
    std::printf("\n");
  }

  for (std::size_t i = 0; i < kept.size(); ++i)
    for (const HistoryDiff& h : histories[i]) {
      if (h.max == 0.0 && !h.shape) {
        std::printf("  %s %s: the same\n", kept[i].name.c_str(), h.id.c_str());
        continue;
      }
      std::printf("  %s %s: largest difference %.5E (line %zu, value %zu: %.5E against %.5E)%s\n", kept[i].name.c_str(),
                  h.id.c_str(), h.max, h.line, h.field, h.a, h.b, h.shape ? "; lines or words differ" : "");
      std::printf("    by the place of the value in its line:");
      for (const double m : h.by_field) std::printf(" %.3E", m);
      std::printf("\n");
    }

  std::printf("\ninstructions per step against NEQ over the yielding frames, Ir/step ~ NEQ^p:\n");
  for (std::size_t e = 0; e < exes.size(); ++e) {
    std::vector<double> x, y;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const Run& r = runs[i * exes.size() + e];
      if (kept[i].bays > 0 && r.ir > 0 && r.neq > 0) {
        x.push_back(r.neq);
        y.push_back(static_cast<double>(r.ir) / steps);
      }
    }
    if (x.size() < 2) std::printf("  %s: p needs two frames or more", e == 0 ? "program  " : "reference");
    else std::printf("  %s: p = %.3f over %zu frames", e == 0 ? "program  " : "reference", loglog_slope(x, y), x.size());
    if (largest < kept.size() && runs[largest * exes.size() + e].factor >= 0.0)
      std::printf("; factorisation at %s (NEQ %d): %.1f %% of the instructions", kept[largest].name.c_str(),
                  runs[largest * exes.size() + e].neq, 100.0 * runs[largest * exes.size() + e].factor);
    std::printf("\n");
  }
  return 0;
}
