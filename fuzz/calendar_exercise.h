// The body of the calendar fuzz target, shared with the test that replays its
// corpus. The first byte chooses the reader of the rest:
//   0  a task's stream form (the task item's data)
//   1  a task's archive form
//   2  a CCalRecur stream
//   3  a calendar's view data, behind two bytes choosing the stream version
//      1000 + n % 105
//   4  a calendar topic's extra data
//   5  a "TICKLER" stream, behind a count byte n (at most 4 are taken) and
//      n 16-byte identifiers of notes the data file holds
//   6  a "CALENDAR_MANAGER" stream, behind a count byte n (at most 4) and n
//      16-byte identifiers of calendars the data file holds
//   7  a "ViewData" stream (the four blocks), behind the same count byte
//      and identifiers of calendars
// What reads is written again; that must read, and write the same bytes a
// second time. Damaged input must end in a clean error. False only when the
// program misbehaved. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

bool ExerciseCalendar(const std::uint8_t* data, std::size_t size);
