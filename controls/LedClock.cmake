# The LED clock's two icons, looked up by name ("BELL", "STOPWATCH") at run time.
qt_add_resources(controls ledclock_icons
  PREFIX /controls
  BASE resources
  FILES resources/Bell.png resources/Stopwatch.png
)
