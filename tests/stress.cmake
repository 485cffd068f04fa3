# The threaded tests run again and again in one job, so that rare
# interleavings of the queue, the presenter and the render thread show up.
# TOLVIK_STRESS_SCALE multiplies every repeat count (0 leaves them out).
set(TOLVIK_STRESS_SCALE 1 CACHE STRING "Multiplies the repeat counts of the stress tests")

function(tolvik_stress_test name program filter repeat)
  math(EXPR count "${repeat} * ${TOLVIK_STRESS_SCALE}")
  if(count LESS 1)
    return()
  endif()
  add_test(NAME stress.${name}
    COMMAND ${program} --gtest_filter=${filter} --gtest_repeat=${count} --gtest_brief=1)
  # Alone: they flood the debugger output, which every process writes through
  # one session-wide buffer while a test (or the reader tool) listens to it.
  set_tests_properties(stress.${name} PROPERTIES LABELS stress TIMEOUT 900 RUN_SERIAL TRUE)
endfunction()

# About 0.2 s a pass.
tolvik_stress_test(event_queue player_tests "event_queue.*:dispatch_event.*" 200)
# About 10 s a pass: the presenter against the real renderer and the render
# thread's pacing.
tolvik_stress_test(presenter_and_render_thread render_tests
  "presenter_test.*:presenter_*.*:create_presenter.*:render_thread_test.*:render_pace_test*" 6)
tolvik_stress_test(locks utility_tests "lock_order_check.*:scoped_lock.*:scoped_try_lock.*:shared_section.*" 200)
