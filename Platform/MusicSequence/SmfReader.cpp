#include "Platform/MusicSequence/SmfReader.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Foundation/CLocale.h"
#include "Platform/MusicSequence/SmfCursor.h"
#include "Platform/MusicSequence/SmfTimeMap.h"
#include "Platform/MusicSequence/SmfTrackParser.h"

namespace ns {

namespace {

struct Header {
  std::uint16_t format = 0;
  std::uint16_t trackCount = 0;
  std::uint16_t division = 0;
  std::size_t divisionOffset = 0;
};

std::string_view chunkType(std::span<const std::uint8_t> type) {
  return {reinterpret_cast<const char*>(type.data()), type.size()};
}

Header readHeader(SmfCursor& file) {
  if (file.remaining() < 4 || chunkType(file.take(4, "header chunk")) != "MThd")
    SmfCursor::failAt(0, "missing header chunk \"MThd\"");
  const std::size_t lengthOffset = file.offset();
  const std::uint32_t length = file.uint32("header chunk length");
  if (length < 6)
    SmfCursor::failAt(lengthOffset, format("header chunk of %u bytes, 6 needed", length));
  SmfCursor body = file.sub(length, "header chunk");
  Header h;
  const std::size_t formatOffset = body.offset();
  h.format = body.uint16("format");
  if (h.format > 2) SmfCursor::failAt(formatOffset, format("unknown format %u", h.format));
  h.trackCount = body.uint16("track count");
  h.divisionOffset = body.offset();
  h.division = body.uint16("division");
  return h;  // longer headers carry bytes of later versions, which are skipped
}

bool isChunkType(std::span<const std::uint8_t> type) {
  return std::all_of(type.begin(), type.end(),
                     [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

std::vector<SmfParsedTrack> readTracks(SmfCursor& file, const Header& h, std::size_t eventLimit,
                                       const SmfTimeMap& map) {
  SmfTrackParser parser(eventLimit, map);
  std::vector<SmfParsedTrack> tracks;
  while (tracks.size() < h.trackCount) {
    const std::size_t start = file.offset();
    if (file.atEnd())
      file.fail(format("file ends after %zu of %u tracks", tracks.size(), h.trackCount));
    const auto type = file.take(4, "chunk header");
    const std::uint32_t length = file.uint32("chunk length");
    if (!isChunkType(type))
      SmfCursor::failAt(start, format("garbage where a chunk should begin (%02x %02x %02x %02x)",
                                      type[0], type[1], type[2], type[3]));
    const std::string name(chunkType(type));
    if (length > file.remaining())
      SmfCursor::failAt(start, format("chunk \"%s\" of %u bytes runs past the end of the file "
                                      "(%zu bytes left)",
                                      name.c_str(), length, file.remaining()));
    SmfCursor body = file.sub(length, "chunk");
    if (name == "MTrk") tracks.push_back(parser.parse(body));
  }
  return tracks;
}

struct TempoEvent {
  double beats;
  std::uint32_t microsecondsPerQuarter;
};

void addTempi(std::vector<TempoEvent>& out, const SmfParsedTrack& parsed, const SmfTimeMap& map) {
  for (const SmfTempoChange& c : parsed.tempoChanges)
    out.push_back({map.beats(c.tick), c.microsecondsPerQuarter});
}

}  // namespace

MusicSequence SmfReader::read(std::span<const std::uint8_t> bytes, std::size_t eventLimit) {
  SmfCursor file(bytes);
  const Header header = readHeader(file);
  SmfTimeMap shared(header.division, header.divisionOffset);
  std::vector<SmfParsedTrack> parsed = readTracks(file, header, eventLimit, shared);

  const bool patterns = header.format == 2;
  if (!patterns) {
    std::vector<SmfTempoChange> all;
    for (const SmfParsedTrack& t : parsed)
      all.insert(all.end(), t.tempoChanges.begin(), t.tempoChanges.end());
    shared.setTempoChanges(std::move(all));
  }

  MusicSequence sequence;
  std::vector<TempoEvent> tempi;
  for (SmfParsedTrack& t : parsed) {
    std::optional<SmfTimeMap> own;
    if (patterns) {
      own = shared;
      own->setTempoChanges(t.tempoChanges);
    }
    const SmfTimeMap& map = own ? *own : shared;
    addTempi(tempi, t, map);
    t.stampInBeats(map);
    // Ticks only grow along a track, so the events are in playing order.
    sequence.newTrack() = MusicTrack(std::move(t.events));
  }
  std::stable_sort(tempi.begin(), tempi.end(),
                   [](const TempoEvent& a, const TempoEvent& b) { return a.beats < b.beats; });
  for (const TempoEvent& t : tempi)
    sequence.tempoTrack().add({t.beats, ExtendedTempoEvent{6e7 / t.microsecondsPerQuarter}});
  return sequence;
}

}  // namespace ns
