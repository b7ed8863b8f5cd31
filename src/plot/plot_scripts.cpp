/*
 * Builds, as strings in memory, the gnuplot scripts, data rows and captions of the plots of a run;
 * nothing here writes a file or starts gnuplot. A plot function fills a PlotFiles with rows from
 * the run's values, a script that opens with preamble and goes on to ranges, labels and plot
 * commands, and a caption worded for the same case. The script names its data as the plot's name
 * plus .dat, so the rows must be stored under that name beside it. gnuplot obeys a script line by
 * line and keeps a setting until it is changed, so the order in which text is appended matters.
 */
#include "plot/plot_scripts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "plot/number_text.h"

namespace plot {

namespace {

/// A log axis: frequencies read best as 0.1, 1, 10; amplitudes as powers of ten.
std::string log_axis(char axis) {
  // The 10^{%L} label is drawn as a superscript because script_start selects an enhanced terminal.
  const std::string a(1, axis);
  return "set logscale " + a + " 10\nset format " + a +
         (axis == 'x' ? " \"%g\"\n" : " \"10^{%L}\"\n") + "set m" + a + "tics 10\n";
}

/// From the decade of the smallest positive value to that of the largest, but four decades at
/// most: enough to see the band and the shape of a spectrum, while the round-off outside the
/// pass band, many decades lower, stays below the frame.
std::string amplitude_range(double smallest, double largest) {
  // Both arguments must be positive, or the logarithms have no usable value. With 3e-9 and 0.25,
  // top is 0, the floor of the smallest is -9 and the limit of four decades raises bottom to -4:
  // the range is [1e-4:1e0].
  const int top = static_cast<int>(std::ceil(std::log10(largest)));
  const int bottom = std::max(top - 4, static_cast<int>(std::floor(std::log10(smallest))));
  // Keeps the frame at least one decade high. When both values are 100, top and bottom are both 2,
  // and the range becomes [1e1:1e2] instead of one without height.
  return "set yrange [1e" + std::to_string(std::min(bottom, top - 1)) + ":1e" +
         std::to_string(top) + "]\n";
}

/// The smallest and the largest positive finite value of some columns; {0, 0} when none.
template <typename Row>
std::pair<double, double> positive_extent(std::span<const Row> rows,
                                          std::initializer_list<double Row::*> members) {
  // Zero can stand for "nothing found yet" because the loop lets in positive values only. The
  // result is therefore either two positive numbers or two zeros, and callers test just one of
  // them.
  double smallest = 0.0;
  double largest = 0.0;
  for (const Row& row : rows)
    for (const auto member : members) {
      // Written as !(value > 0.0) so that NaN is skipped too: a plain value <= 0.0 would be false
      // for NaN and let it through. Infinity is caught by the second test.
      const double value = row.*member;
      if (!(value > 0.0) || !std::isfinite(value)) continue;
      if (smallest == 0.0 || value < smallest) smallest = value;
      largest = std::max(largest, value);
    }
  return {smallest, largest};
}

// The text goes in unescaped, so it must not hold a double quote. A backslash followed by n is
// read by gnuplot as a line break, which record_plot uses for its two-line message.
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

/// A message in the middle of an empty frame, for a plot that has nothing to draw.
std::string empty_frame(std::string_view message) {
  // gnuplot draws the frame and the label only when a plot command runs, hence the plot of NaN,
  // which adds no curve. NaN gives no extent to scale the axes by, so the caller must have set
  // both ranges before this text.
  return "unset key\nset label 1 " + quoted(message) +
         " at graph 0.5, 0.5 center font \",17\" tc rgb \"#8a1c1c\"\n"
         "plot NaN notitle\n";
}

/// Seven digits, as the run files hold their values, keep the ends of the data in range.
std::string range(char axis, double low, double high) {
  return std::string("set ") + axis + "range [" + readable_number(low, 7) + ":" +
         readable_number(high, 7) + "]\n";
}

/// A log frequency axis from the first to the last point; true when `f` lies in its right part,
/// where a label must stand to the left of its point to stay inside the frame.
bool in_right_part(double f, double first, double last) {
  // The comparison is made in logarithms because the axis is logarithmic. From 0.1 to 10 Hz the
  // limit lies at 0.1 * 100^0.6, about 1.58 Hz: a label at 2 Hz goes to the left of its point, one
  // at 1 Hz to the right. All three frequencies must be positive.
  return std::log(f / first) > 0.6 * std::log(last / first);
}

// One wording for the data file, the frame and the caption. It states that ifrag is not positive,
// so it may be used only in that case.
std::string no_record_words(int ifrag) {
  return "No record was read (ifrag = " + std::to_string(ifrag) + " ≤ 0)";
}

// Log axes leave out values that are not positive: the data files keep them as the run files
// hold them, and the scripts skip them.
std::string positive(int column) {
  // For column 2 this gives ($2 > 0 ? $2 : NaN), an expression to stand after "1:" in a using
  // list; gnuplot needs the parentheses to evaluate it.
  const std::string c = "$" + std::to_string(column);
  return "(" + c + " > 0 ? " + c + " : NaN)";
}

/// Log-log axes over the frequencies of `points` and the amplitudes `extent` (the smallest and
/// the largest positive one), then the plot command `plot` with its key at `key_place`. When
/// no amplitude is positive, an empty frame that says `nothing` instead; false then.
template <typename Point>
bool log_log_plot(std::string& s, std::span<const Point> points, std::pair<double, double> extent,
                  std::string_view key_place, const std::string& plot, std::string_view nothing) {
  // Appends to a script that already holds its preamble, title and axis labels. The points must be
  // in ascending order of frequency, since the first and the last become the ends of the axis, and
  // the first must be above zero to have a place on a log axis.
  s += log_axis('x');
  s += log_axis('y');
  s += points.empty() ? range('x', 0.1, 10.0)
                      : range('x', points.front().frequency, points.back().frequency);
  // Testing the largest value is enough: positive_extent returns zeros for both or positive values
  // for both, so amplitude_range gets arguments it can take the logarithm of.
  if (extent.second > 0.0) {
    s += "set key " + std::string(key_place) + "\n";
    s += amplitude_range(extent.first, extent.second);
    s += plot;
    return true;
  }
  s += "unset key\n";
  // With no curve to scale by, the y axis needs a range of its own, and a positive one because it
  // is already logarithmic.
  s += range('y', 0.1, 10.0);
  s += empty_frame(nothing);
  return false;
}

}  // namespace

// The opening lines shared by the scripts: a note on how to redraw, then reset, so that settings
// left in a gnuplot session do not leak in, then the terminal and the output file. The name is
// given without an extension, as it serves for both the .gp and the .svg file.
std::string script_start(std::string_view name, std::string_view what, int height,
                         std::string_view key_place) {
  std::string s;
  if (!what.empty()) s += "# " + std::string(what) + "\n";
  s += "# Written by vem-yx-plot. After editing, draw it again in this folder with:\n";
  s += "#   gnuplot " + std::string(name) + ".gp\n";
  s += "reset\n";
  s += "set encoding utf8\n";
  s += "set terminal svg size 960," + std::to_string(height) +
       " enhanced font \"sans-serif,15\" background rgb \"white\"\n";
  s += "set output \"" + std::string(name) + ".svg\"\n";
  s += "set border lw 1 lc rgb \"#404040\"\n";
  s += "set tics out nomirror scale 0.8\n";
  s += "set grid xtics ytics mxtics mytics lw 1 lc rgb \"#dcdcdc\", lw 1 lc rgb \"#f0f0f0\"\n";
  s += "set key ";
  // With an empty key_place the key stays where gnuplot puts it by default; the box and spacing
  // apply either way.
  if (!key_place.empty()) s += std::string(key_place) + " ";
  s += "box lc rgb \"#c8c8c8\" opaque samplen 2.5 spacing 1.2\n";
  return s;
}

// Adds the line styles that the plots refer to by number: 1 for the first curve, 2 for the second,
// 3 dashed for marker lines. A changed number or colour here shows in every script that starts
// with this text.
std::string preamble(std::string_view name, std::string_view what, int height) {
  std::string s = script_start(name, what, height, "top right");
  s += "set style line 1 lc rgb \"#1f5fa8\" lw 1.6\n";
  s += "set style line 2 lc rgb \"#d1495b\" lw 1.6\n";
  s += "set style line 3 lc rgb \"#6b6b6b\" lw 1.2 dt 2\n";
  s += "set datafile missing \"NaN\"\n";
  return s;
}

// Returns a script part, not a whole script: terminal, output and line styles must come before it,
// including style 4, which preamble does not define. The data file must hold the period, the
// input, the surface and the ratio in columns 1 to 4, and `first` must be positive for the log
// axis.
std::string spectra_panels(std::string_view data_name, std::string_view title,
                           std::string_view percent, double first, double last, double largest,
                           double largest_ratio) {
  const std::string data = std::string(data_name) + ".dat";
  std::string s = "set logscale x 10\nset format x \"%g\"\nset mxtics 10\n";
  s += "set xrange [" + data_number(first) + ":" + data_number(last) + "]\n";
  s += "set multiplot layout 2,1 margins 0.09, 0.97, 0.1, 0.94 spacing 0, 0.13\n";
  s += "set title \"" + std::string(title) + ", " + std::string(percent) + " damping\"\n";
  s += "unset xlabel\n";
  s += "set ylabel \"PSA [unit of the record]\"\n";
  // Leaves a tenth of headroom above the highest curve: 2.0 gives [0:2.2]. Without a positive
  // value the axis runs to 1, as a range from 0 to 0 has no height.
  s += "set yrange [0:" + data_number(largest > 0.0 ? 1.1 * largest : 1.0) + "]\n";
  s += "plot \"" + data + "\" using 1:2 with lines ls 1 lw 2 title \"input\", \\\n";
  s += "     \"" + data + "\" using 1:3 with lines ls 2 lw 2 title \"surface\"\n";
  s += "set title \"Ratio of the spectra, surface / input\"\n";
  s += "set xlabel \"Period T [s]\"\n";
  s += "set ylabel \"PSA surface / PSA input\"\n";
  // The upper end is at least 1.5 so that the dashed line at ratio 1 stays well inside the frame:
  // a largest ratio of 0.8 gives 1.5, one of 3 gives 3.3.
  s += "set yrange [0:" + data_number(std::max(largest_ratio * 1.1, 1.5)) + "]\n";
  // Set after the first plot command, so it appears in the lower panel alone. Its x is in
  // fractions of the frame and its y in data units, which makes it span the full width at ratio 1.
  s += "set arrow 1 from graph 0, first 1 to graph 1, first 1 nohead ls 3 back\n";
  s += "plot \"" + data + "\" using 1:4 with lines ls 4 lw 2 title \"ratio\"\n";
  s += "unset multiplot\n";
  return s;
}

// Compares magnitudes, and the strict comparison keeps the earliest of equal peaks: for 1, -3, 3
// the result is 1. An empty span also gives 0, which is then not a valid index.
std::size_t peak_index(std::span<const double> values) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < values.size(); ++i)
    if (std::abs(values[i]) > std::abs(values[best])) best = i;
  return best;
}

// Chooses between three forms: an empty frame when there is no record, one panel when the filter
// changed nothing visible, and two panels, as read and as analysed, when it did. Height, script
// and caption all follow from that choice and must be kept in step.
PlotFiles record_plot(std::span<const double> as_read, std::span<const double> as_analysed,
                      double time_step, int ifrag, int filter_passes) {
  PlotFiles plot;
  plot.name = "record";
  const bool has_record = ifrag > 0;
  // Only the length that both series have is used, so that every row of the data file has a value
  // in each column.
  const std::size_t n = std::min(as_read.size(), as_analysed.size());
  const std::size_t read_peak = peak_index(as_read.first(n));
  const std::size_t analysed_peak = peak_index(as_analysed.first(n));
  // The largest difference is judged against the peak of the record as read: with a peak of 0.3, a
  // change must exceed 3e-8 to count. The test n > 0 stands first there because an empty series
  // has no peak to read.
  double largest_change = 0.0;
  for (std::size_t i = 0; i < n; ++i)
    largest_change = std::max(largest_change, std::abs(as_read[i] - as_analysed[i]));
  // Seven digits are all the run files show: a smaller change would not show in them either.
  const bool differ = n > 0 && largest_change > 1e-7 * std::abs(as_read[read_peak]);
  const bool two_panels = has_record && differ;

  plot.data = "# t [s], record value as read, as analysed; t = (i - 1) * tint, tint = " +
              data_number(time_step) + "\n";
  if (has_record) {
    // The index counts from 0 here and from 1 in the header line of the data file, so i *
    // time_step is the (i - 1) * tint named there.
    for (std::size_t i = 0; i < n; ++i)
      plot.data += data_number(static_cast<double>(i) * time_step) + " " + data_number(as_read[i]) +
                   " " + data_number(as_analysed[i]) + "\n";
  } else {
    plot.data += "# " + no_record_words(ifrag) + ": vem-yx analysed a unit input spectrum.\n";
  }
  // With fewer than two points the time axis still gets the width of one step, as n - 1 steps
  // would be no range at all.
  const double duration = n > 1 ? static_cast<double>(n - 1) * time_step : time_step;
  const std::string passes =
      filter_passes == 1 ? "one pass" : std::to_string(filter_passes) + " passes";

  std::string& s = plot.script;
  plot.height = two_panels ? 760 : 540;
  s = preamble(plot.name, "The record against time.", plot.height);
  s += "unset key\n";
  s += range('x', 0.0, duration);
  s += "set ylabel \"Record value [unit of the record]\"\n";
  if (!has_record) {
    s += "set title \"Record: none\"\n";
    s += "set xlabel \"Time t [s]\"\n";
    s += range('y', -1.0, 1.0);
    s += empty_frame(no_record_words(ifrag) + "\\nthe response is that of a unit input spectrum");
    plot.caption = no_record_words(ifrag) +
                   ": the plot is an empty frame over the time axis that says so, and the "
                   "response below is that of a unit input spectrum.";
    // Returns before the panel code, which marks peaks and reads record.dat; without a record that
    // file holds comment lines only.
    return plot;
  }
  // Appends the settings and the plot command of one panel. Labels 1 and 2 are numbered so that
  // the second panel replaces those of the first instead of adding to them. The marker is placed
  // with data_number and the words use readable_number. The column must match the values: 2 as
  // read, 3 as analysed.
  const auto panel = [&](int column, std::size_t peak, std::span<const double> values,
                         const std::string& title) {
    const double t = static_cast<double>(peak) * time_step;
    std::string p;
    p += "set title " + quoted(title) + "\n";
    p += "set label 1 \"\" at " + data_number(t) + ", " + data_number(values[peak]) +
         " point pt 6 ps 1.6 lw 2 lc rgb \"#d1495b\" front\n";
    p += "set label 2 \"peak " + readable_number(values[peak]) + " at t = " + readable_number(t) +
         " s\" at graph 0.01, graph 0.93 left tc rgb \"#d1495b\" front\n";
    p +=
        "plot \"record.dat\" using 1:" + std::to_string(column) + " with lines ls 1 lw 1 notitle\n";
    return p;
  };
  const std::string read_title = "Record as read: " + std::to_string(n) +
                                 " points at tint = " + readable_number(time_step) + " s";
  if (two_panels) {
    s += "set multiplot layout 2,1 margins 0.09, 0.97, 0.1, 0.94 spacing 0, 0.13\n";
    // The panels share the time axis, so its label is left out above and set again before the
    // lower one.
    s += "unset xlabel\n";
    s += panel(2, read_peak, as_read, read_title);
    s += "set xlabel \"Time t [s]\"\n";
    s += panel(3, analysed_peak, as_analysed,
               "Record as analysed: after " + passes + " of the filter");
    s += "unset multiplot\n";
    plot.caption = "The record against time, t = (i − 1)·tint, with the zeros that extend it to " +
                   std::to_string(n) + " points: above as read from the record file, below as " +
                   "analysed, after " + passes +
                   " of the filter (band-pass and spectral smoothing); the spectra and the " +
                   "response below are those of the record as analysed. Peaks marked.";
  } else {
    s += "set xlabel \"Time t [s]\"\n";
    s += panel(2, read_peak, as_read, read_title);
    plot.caption = "The record against time, t = (i − 1)·tint, with the zeros that extend it to " +
                   std::to_string(n) + " points, its peak marked. The " + passes +
                   " of the filter leaves it unchanged to seven digits.";
  }
  return plot;
}

// The smoothed values belong to the points by index, counted before the 0 Hz row is dropped. Where
// `smoothed` is shorter, a zero is written, which the script then skips as not positive.
PlotFiles fourier_plot(std::span<const SpectrumPoint> points, std::span<const double> smoothed,
                       int ifrag) {
  PlotFiles plot;
  plot.name = "fourier_amplitude";
  plot.caption =
      "Fourier amplitude F.Amp. of the record as analysed (Acci-yx.frd) at its true frequencies "
      "j·df, and its Konno–Ohmachi smoothing (b = 40), log-log.";
  plot.data =
      "# f = j*df [Hz], F.Amp. [unit of the record x s] (Acci-yx.frd row j + 1), "
      "Konno-Ohmachi smoothed F.Amp. (b = 40)\n";
  std::vector<SpectrumPoint> shown;  // log axes: 0 Hz left out
  std::vector<SpectrumPoint> smooth_shown;
  for (std::size_t j = 0; j < points.size(); ++j) {
    if (!(points[j].frequency > 0.0)) continue;
    const double sm = j < smoothed.size() ? smoothed[j] : 0.0;
    shown.push_back(points[j]);
    smooth_shown.push_back({points[j].frequency, sm});
    plot.data += data_number(points[j].frequency) + " " + data_number(points[j].fourier_amplitude) +
                 " " + data_number(sm) + "\n";
  }

  std::string& s = plot.script;
  s = preamble(plot.name, "The Fourier amplitude of the record against frequency, log-log.");
  s += "set title \"Fourier amplitude of the record as analysed\"\n";
  s += "set xlabel \"Frequency f [Hz]\"\n";
  s += "set ylabel \"F.Amp. [unit of the record · s]\"\n";
  const std::span<const SpectrumPoint> drawn(shown);
  // The y range is taken from F.Amp. alone, and the smoothed curve is drawn in the same frame. The
  // result tells whether curves or an empty frame were written, so that the caption can say the
  // same.
  const bool drawn_any = log_log_plot(
      s, drawn, positive_extent(drawn, {&SpectrumPoint::fourier_amplitude}), "bottom left",
      "plot \"fourier_amplitude.dat\" using 1:" + positive(2) +
          " with lines lw 1 lc rgb \"#9db9d9\" title \"F.Amp.\", \\\n"
          "     \"fourier_amplitude.dat\" using 1:" +
          positive(3) + " with lines ls 2 lw 2 title \"Konno–Ohmachi, b = 40\"\n",
      ifrag > 0 ? std::string("F.Amp. is zero at every frequency")
                : no_record_words(ifrag) + ": the spectrum is zero");
  if (!drawn_any)
    plot.caption += ifrag > 0 ? " It is zero at every frequency, so nothing is drawn."
                              : " " + no_record_words(ifrag) + ", so it is zero and not drawn.";
  return plot;
}

// Sets up its axes itself instead of through log_log_plot, because the y labels are plain numbers
// and the scale follows A1/An more closely than AB1/ABn. Without a fundamental peak, the arrow,
// the dot and the label are left out and the caption says so.
PlotFiles amplification_plot(std::span<const ResponsePoint> points,
                             const std::optional<Peak>& fundamental) {
  PlotFiles plot;
  plot.name = "amplification";
  plot.data =
      "# f [Hz], A1/An, AB1/ABn (Ampo-yx.frd, computed at the frequency of the row "
      "label)\n";
  for (const ResponsePoint& p : points)
    plot.data += data_number(p.frequency) + " " + data_number(p.amplification) + " " +
                 data_number(p.sum_amplification) + "\n";

  // The scale is that of A1/An: AB1/ABn, the ratio to the motion inside the profile, grows
  // without bound where the top of the half-space is a node, and would squash A1/An.
  const auto [a_low, a_high] = positive_extent(points, {&ResponsePoint::amplification});
  const auto [ab_low, ab_high] = positive_extent(points, {&ResponsePoint::sum_amplification});
  std::string& s = plot.script;
  s = preamble(plot.name, "The amplification of the ground against frequency.");
  s += "set title \"Amplification of the ground\"\n";
  s += "set xlabel \"Frequency f [Hz]\"\n";
  s += "set ylabel \"Amplification ratio [–]\"\n";
  s += log_axis('x');
  s += "set logscale y 10\nset format y \"%g\"\nset mytics 10\n";
  const double f_first = points.empty() ? 0.1 : points.front().frequency;
  const double f_last = points.empty() ? 10.0 : points.back().frequency;
  s += range('x', f_first, f_last);
  plot.caption = "Amplification of the ground A1/An and AB1/ABn (Ampo-yx.frd), log axes";
  if (a_high > 0.0) {
    // AB1/ABn is shown whole while it stays within a decade of the peak of A1/An.
    const double shown = std::max(a_high * 2.0, std::min(ab_high, a_high * 10.0) * 1.2);
    // With peaks of 8 for A1/An and 500 for AB1/ABn, `shown` is the larger of 16 and 80 * 1.2 =
    // 96, so top is 2 and the frame ends at 100. With an AB1/ABn peak of 30 it is 36, and the
    // frame ends at 100 again, now holding both curves.
    const int top = static_cast<int>(std::ceil(std::log10(shown)));
    // An ab_low of zero means that AB1/ABn has no positive value, so it must not enter the
    // minimum, whose logarithm is taken next. Dividing by 1.5 keeps a curve off the lower edge: a
    // lowest value of 0.1 becomes 0.067 and opens the decade below.
    const double lowest = (ab_low > 0.0 ? std::min(a_low, ab_low) : a_low) / 1.5;
    const int bottom = std::max(top - 4, static_cast<int>(std::floor(std::log10(lowest))));
    s += "set yrange [1e" + std::to_string(std::min(bottom, top - 1)) + ":1e" +
         std::to_string(top) + "]\n";
    // Compares with the real upper end of the frame, 10 to the power of top, so the caption
    // mentions a cut curve just when one is cut.
    if (ab_high > std::pow(10.0, top))
      plot.caption += "; AB1/ABn rises above the frame (to " + readable_number(ab_high) + ")";
  } else {
    s += "set yrange [0.1:10]\n";
  }
  plot.caption += fundamental ? ", with the fundamental frequency f₀ marked."
                              : "; A1/An has no peak within the frequencies of the run.";
  if (fundamental) {
    const std::string f = data_number(fundamental->frequency);
    const std::string a = data_number(fundamental->value);
    const bool right = in_right_part(fundamental->frequency, f_first, f_last);
    s += "# The fundamental frequency: the lowest peak of A1/An.\n";
    // The x is in data units and the y in fractions of the frame, so the line runs the full height
    // whatever the y range.
    s += "set arrow 1 from " + f + ", graph 0 to " + f + ", graph 1 nohead ls 3 back\n";
    s += "set label 2 \"\" at " + f + ", " + a + " point pt 7 ps 1.1 lc rgb \"#1f5fa8\" front\n";
    // The opaque box keeps the label readable where it lies over the curves and the grid; "boxed"
    // in the label below picks this style up.
    s += "set style textbox opaque noborder margins 2, 2\n";
    s += "set label 3 \"f₀ = " + readable_number(fundamental->frequency) +
         " Hz,  A1/An = " + readable_number(fundamental->value) + "\" at " + f + ", " + a +
         (right ? " right offset char -1, char 0.8" : " left offset char 1, char 0.8") +
         " boxed front\n";
  }
  s += "plot \"amplification.dat\" using 1:" + positive(2) +
       " with lines ls 1 title \"A1/An\", \\\n";
  s += "     \"amplification.dat\" using 1:" + positive(3) + " with lines ls 2 title \"AB1/ABn\"\n";
  return plot;
}

// Writes four columns but draws two: the amplification in column 3 shows how the surface amplitude
// in column 4 comes from column 2.
PlotFiles input_surface_plot(std::span<const ResponsePoint> points, int ifrag) {
  PlotFiles plot;
  plot.name = "input_surface";
  plot.caption =
      "Input amplitude AccB and surface amplitude A1/An · AccB, both at the same true "
      "frequency";
  plot.caption += ifrag > 0 ? ", log-log." : ", log-log; without a record AccB is 1.";
  plot.data =
      "# f = j*df [Hz], AccB of index j (Ampo-yx.frd row j + 1), A1/An at f (row j), "
      "surface amplitude A1/An * AccB\n";
  for (const ResponsePoint& p : points)
    plot.data += data_number(p.frequency) + " " + data_number(p.input_amplitude) + " " +
                 data_number(p.amplification) + " " + data_number(p.surface_amplitude) + "\n";

  std::string& s = plot.script;
  s = preamble(plot.name, "The input and the surface amplitudes against frequency, log-log.");
  s += ifrag > 0 ? "set title \"Input and surface amplitudes\"\n"
                 : "set title \"Input and surface amplitudes (unit input spectrum)\"\n";
  s += "set xlabel \"Frequency f [Hz]\"\n";
  s += ifrag > 0 ? "set ylabel \"Amplitude [unit of the record]\"\n"
                 : "set ylabel \"Amplitude [–]\"\n";
  // The extent covers both amplitudes, so one frame is scaled for both curves. The result is not
  // needed here: if nothing is positive, the frame itself carries the message.
  log_log_plot(
      s, points,
      positive_extent(points, {&ResponsePoint::input_amplitude, &ResponsePoint::surface_amplitude}),
      "bottom center",
      "plot \"input_surface.dat\" using 1:" + positive(2) +
          " with lines ls 1 title \"AccB (input)\", \\\n"
          "     \"input_surface.dat\" using 1:" +
          positive(4) + " with lines ls 2 title \"A1/An · AccB (surface)\"\n",
      "AccB and the surface amplitude are zero at every frequency");
  return plot;
}

// Takes the layers from the surface down, the last one being the half-space. Both quantities are
// drawn against a shared depth axis, in two panels side by side.
PlotFiles profile_plot(std::span<const common::Layer> layers, std::span<const int> layer_number) {
  PlotFiles plot;
  plot.name = "profile";
  plot.caption =
      "The profile: shear-wave velocity and damping ratio against depth, the half-space shaded.";
  // Counts at least one layer, so that n - 1 cannot wrap round below zero. With no layers at all,
  // `at` supplies zeros and the plot shows a bare half-space.
  const std::size_t n = std::max<std::size_t>(layers.size(), 1);
  const auto at = [&layers](double common::Layer::*value, std::size_t j) {
    return j < layers.size() ? layers[j].*value : 0.0;
  };
  double top = 0.0;  // of the half-space
  // Layers of 20 m in total give a frame down to 25 m. With no layer above the half-space the
  // frame is 1 m deep, since a quarter of nothing would leave no height.
  for (std::size_t j = 0; j + 1 < n; ++j) top += at(&common::Layer::thickness, j);
  // Enough of the half-space to see it, in proportion to the layers above it.
  const double bottom = top > 0.0 ? top * 1.25 : 1.0;
  double max_velocity = 0.0;
  double max_damping = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    max_velocity = std::max(max_velocity, at(&common::Layer::velocity, j));
    max_damping = std::max(max_damping, at(&common::Layer::damping_ratio, j));
  }

  const auto point = [](double depth, double velocity, double damping) {
    return data_number(depth) + " " + data_number(velocity) + " " + data_number(damping) + "\n";
  };
  std::string& d = plot.data;
  d = "# depth [m], Vs [m/s], hh [-]: the layers as steps (index 0), the half-space (index 1)\n";
  double depth = 0.0;
  // Two points for each layer, at its top and its bottom, make the curve a staircase. Layers of 5
  // m at 150 m/s and 10 m at 300 m/s give depths 0 and 5 at 150, then 5 and 15 at 300; the jump is
  // the line between the two points at depth 5.
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const double v = at(&common::Layer::velocity, j);
    const double h = at(&common::Layer::damping_ratio, j);
    d += point(depth, v, h);
    depth += at(&common::Layer::thickness, j);
    d += point(depth, v, h);
  }
  // Without soil layers, block 0 would have no row, and the half-space would no longer be the
  // block that the script asks for as index 1.
  if (n == 1)
    d += point(0.0, at(&common::Layer::velocity, 0), at(&common::Layer::damping_ratio, 0));
  // Two blank lines end a data block for gnuplot; its "index" counts blocks by them.
  d += "\n\n";
  // Repeats the last layer's values at the top of the half-space, so that the step into the
  // half-space is drawn as part of block 1.
  if (n > 1)
    d += point(top, at(&common::Layer::velocity, n - 2), at(&common::Layer::damping_ratio, n - 2));
  d += point(top, at(&common::Layer::velocity, n - 1), at(&common::Layer::damping_ratio, n - 1));
  d += point(bottom, at(&common::Layer::velocity, n - 1), at(&common::Layer::damping_ratio, n - 1));

  std::string& s = plot.script;
  plot.height = 600;
  s = preamble(plot.name, "The profile: shear-wave velocity and damping ratio against depth.",
               plot.height);
  // A split ground keeps its layers' properties in every sublayer: the steps are those of the
  // input's layers, and the title says how finely they are computed.
  const std::size_t input_soil =
      layer_number.size() == n && n > 1 ? static_cast<std::size_t>(layer_number[n - 2]) : n - 1;
  // The layer number of the last sublayer above the half-space serves as the count of input
  // layers. If 3 layers are split into 12 sublayers, n is 13 and layer_number[11] is 3: the title
  // reads "3 layers over the half-space, computed in 12 sublayers". Without a matching
  // layer_number, the count is n - 1 and no sublayers are mentioned.
  std::string title = "Profile: " + std::to_string(input_soil) +
                      (input_soil == 1 ? " layer" : " layers") + " over the half-space";
  if (input_soil != n - 1) title += ", computed in " + std::to_string(n - 1) + " sublayers";
  s += "set multiplot layout 1,2 title \"" + title +
       "\" font \",17\" margins 0.09, 0.97, 0.14, 0.9 spacing 0.09\n";
  s += "unset key\n";
  // The larger value comes first, which turns the axis over so that depth grows downwards. Set
  // once, it holds for both panels, as does the shaded rectangle.
  s += "set yrange [" + data_number(bottom) + ":0]\n";
  s += "set ylabel \"Depth [m]\"\n";
  s += "set object 1 rect from graph 0, first " + data_number(top) + " to graph 1, first " +
       data_number(bottom) + " behind fc rgb \"#efe8d8\" fs solid 1.0 noborder\n";
  // Each axis starts a little left of zero so that a value of zero (an undamped layer) stands
  // clear of the axis; the half-space label goes to the side its line leaves free.
  const auto panel = [&](double largest, double half_space_value) {
    // For a largest velocity of 400, high is 480 and low is -19.2. A half-space at 400 lies beyond
    // the middle of that range, so its label goes to the left edge. If all values are zero, 0.1
    // gives the axis a width.
    const double high = largest > 0.0 ? largest * 1.2 : 0.1;
    const double low = -0.04 * high;
    const bool line_right = (half_space_value - low) > 0.5 * (high - low);
    std::string p = range('x', low, high);
    p += "set label 1 \"half-space\" at graph " + std::string(line_right ? "0.03" : "0.97") +
         ", first " + data_number((top + bottom) / 2.0) + (line_right ? " left" : " right") +
         " tc rgb \"#7a6a48\" front\n";
    return p;
  };
  s += "set xlabel \"Shear-wave velocity Vs [m/s]\"\n";
  s += panel(max_velocity, at(&common::Layer::velocity, n - 1));
  s += "plot \"profile.dat\" index 0 using 2:1 with lines ls 1 lw 2.2, \\\n";
  s += "     \"profile.dat\" index 1 using 2:1 with lines ls 1 lw 2.2\n";
  s += "set xlabel \"Damping ratio hh [–]\"\n";
  s += "unset ylabel\n";
  // Sets the x range and label 1 anew, replacing those of the velocity panel; this has to come
  // before the plot command that uses them.
  s += panel(max_damping, at(&common::Layer::damping_ratio, n - 1));
  s += "plot \"profile.dat\" index 0 using 3:1 with lines ls 2 lw 2.2, \\\n";
  s += "     \"profile.dat\" index 1 using 3:1 with lines ls 2 lw 2.2\n";
  s += "unset multiplot\n";
  return plot;
}

}  // namespace plot
