#pragma once
// libsmf, the C MIDI library the MIDI benchmarks measure beside ours: its
// parse of bytes in memory, and a release of what it made in linear time.

#include <smf.h>

#include <cstdlib>
#include <memory>

#include "tests/Platform/MusicSequence/SmfBytes.h"

inline smf_t* smfLoad(const smf::Bytes& bytes) {
  smf_t* smf = smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()));
  if (!smf) std::abort();
  return smf;
}

// smf_delete looks every event up in its track before freeing it, which
// costs time quadratic in a track's length; the events are freed here
// directly (the library allocates them and their bytes with malloc).
inline void smfFree(smf_t* smf) {
  for (int t = 1; t <= smf->number_of_tracks; ++t) {
    smf_track_t* track = smf_get_track_by_number(smf, t);
    GPtrArray* events = track->events_array;
    for (guint i = 0; i < events->len; ++i) {
      auto* e = static_cast<smf_event_t*>(g_ptr_array_index(events, i));
      std::free(e->midi_buffer);
      std::free(e);
    }
    g_ptr_array_set_size(events, 0);
    track->number_of_events = 0;
  }
  smf_delete(smf);
}

using SmfHandle = std::unique_ptr<smf_t, decltype(&smfFree)>;

inline SmfHandle smfParse(const smf::Bytes& bytes) { return SmfHandle(smfLoad(bytes), &smfFree); }
