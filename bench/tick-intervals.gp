# The distribution of tick-to-tick intervals from the whole-program runs, as a PNG.
#   gnuplot -e "program='a.txt'; baseline='b.txt'; out='plot.png'; subtitle='...'" bench/tick-intervals.gp
# Each input holds one interval in ms per line. Intervals beyond the plotted range are counted
# in its last bin, so nothing drops out of view.
lo = 12.0
hi = 32.0
width = 0.1
bin(x) = width * floor((x < lo ? lo : (x > hi ? hi : x)) / width) + width / 2

stats program using 1 name "P" nooutput
stats baseline using 1 name "B" nooutput

set terminal pngcairo size 1000,560 font "DejaVu Sans,10"
set output out
set title "Interval between ticks at the full table, 1920 × 1080 under Xvfb\n" . subtitle
set xlabel "interval (ms)"
set ylabel "share of ticks"
set logscale y
set format y "%g"
set yrange [0.5 / (P_records > B_records ? P_records : B_records):1]
set xrange [lo:hi]
set grid xtics ytics
set key top right
set arrow from 20, graph 0 to 20, graph 1 nohead dashtype 2 linecolor rgb "#555555"
set arrow from 25, graph 0 to 25, graph 1 nohead dashtype 3 linecolor rgb "#aa0000"
set label "nominal 20 ms" at 20.2, graph 0.95 textcolor rgb "#555555"
set label "p99 target 25 ms" at 25.2, graph 0.88 textcolor rgb "#aa0000"
set style fill solid 0.5 noborder
set boxwidth width absolute
plot program using (bin($1)):(1.0 / P_records) smooth frequency with boxes linecolor rgb "#1f77b4" \
       title sprintf("MIT-SHM presenter (%d ticks)", P_records), \
     baseline using (bin($1)):(1.0 / B_records) smooth frequency with boxes fillstyle empty border linecolor rgb "#ff7f0e" linewidth 1.5 \
       title sprintf("Qt path, today's (%d ticks)", B_records)
