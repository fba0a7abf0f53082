#!/usr/bin/env python3
"""Prints, for each tick count given (100 ns since 0001-01-01), one line with
its texts in the patterns MM/dd/yyyy, hh:mm:ss tt, HH:mm:ss and
MM/dd/yyyy hh:mm:ss tt, separated by '|'."""
import datetime
import sys

for argument in sys.argv[1:]:
    ticks = int(argument)
    moment = datetime.datetime(1, 1, 1) + datetime.timedelta(microseconds=ticks // 10)
    date = "%02d/%02d/%04d" % (moment.month, moment.day, moment.year)
    hour12 = moment.hour % 12 or 12
    half = "AM" if moment.hour < 12 else "PM"
    time12 = "%02d:%02d:%02d %s" % (hour12, moment.minute, moment.second, half)
    time24 = "%02d:%02d:%02d" % (moment.hour, moment.minute, moment.second)
    print("|".join([date, time12, time24, date + " " + time12]))
