/*
 * Reads the texts of one score and hands out references to them. Both forms of top settle a folder
 * and a text and pass them to start, which sets the byte count and keeps the text as the root.
 * include then resolves a name against the folder of the source that holds it and adds to the same
 * count. Sources sit behind unique_ptr, so references stay good as the map grows, though another
 * top replaces the root.
 */
#include "Platform/MusicNotation/ScorefileSources.h"

#include <system_error>

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/MusicNotation/ScorefileLexer.h"

namespace ns {

namespace fs = std::filesystem;

namespace {

// Whether inside lies in folder or below it.
bool liesIn(const fs::path& inside, const fs::path& folder) {
  // Compared element by element, not as strings, so /a/bc does not lie in /a/b. The folder itself
  // is refused too, as nothing is left over.
  auto f = folder.begin();
  auto i = inside.begin();
  for (; f != folder.end(); ++f, ++i)
    if (i == inside.end() || *i != *f) return false;
  return i != inside.end();
}

}  // namespace

const ScorefileSources::Source& ScorefileSources::top(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  // A failed size query is passed over here: the read below decides, and start measures the text
  // really read.
  if (!error && size > limits_.fileBytes)
    Exception::raiseAt(ParseErrorException, limits_.fileBytes,
                       format("the file is larger than %zu bytes", limits_.fileBytes));
  std::string text = AtomicFile::contentsOf(path.string());
  const fs::path file = fs::weakly_canonical(path, error);
  // The empty folder makes include refuse whatever this text names.
  if (error) return start(std::move(text), {}, {});
  return start(std::move(text), file.parent_path(), file);
}

const ScorefileSources::Source& ScorefileSources::top(std::string text, const fs::path& folder) {
  std::error_code error;
  const fs::path canonical = folder.empty() ? fs::path() : fs::weakly_canonical(folder, error);
  return start(std::move(text), error ? fs::path() : canonical, {});
}

const ScorefileSources::Source& ScorefileSources::start(std::string text, const fs::path& folder,
                                                        const fs::path& file) {
  if (text.size() > limits_.fileBytes)
    Exception::raiseAt(ParseErrorException, limits_.fileBytes,
                       format("the file is larger than %zu bytes", limits_.fileBytes));
  bytes_ = text.size();
  top_ = std::make_unique<Source>();
  top_->file = file;
  top_->folder = folder;
  top_->text = std::move(text);
  return *top_;
}

const ScorefileSources::Source& ScorefileSources::include(const Source& from, std::string_view name,
                                                          const ScorefileLexer& lexer,
                                                          std::size_t offset) {
  if (from.folder.empty())
    lexer.fail(offset, "include needs a score read from a file, to look beside it");
  const fs::path named(name);
  // Joining an absolute name would discard from.folder.
  if (name.empty() || named.is_absolute())
    lexer.fail(offset, "include names a file by its place in the including file's folder");
  std::error_code error;
  const fs::path file = fs::weakly_canonical(from.folder / named, error);
  if (error || !liesIn(file, from.folder))
    lexer.fail(offset, "include reads only files inside the including file's folder");
  // The key is the resolved path, so two spellings of one file share a Source, which keeps the
  // name first used. A hit adds no bytes.
  if (const auto found = included_.find(file); found != included_.end()) return *found->second;
  if (!fs::is_regular_file(file, error))
    lexer.fail(offset, "the included file \"" + std::string(name) + "\" cannot be read");
  const auto size = fs::file_size(file, error);
  // With a limit of 100 and 70 bytes read, a file of 40 is refused before it is read.
  if (error || size > limits_.fileBytes || bytes_ + size > limits_.fileBytes)
    lexer.fail(offset,
               format("the files read together are larger than %zu bytes", limits_.fileBytes));
  auto text = AtomicFile::read(file.string());
  if (!text) lexer.fail(offset, "the included file \"" + std::string(name) + "\" cannot be read");
  bytes_ += text->size();
  auto source = std::make_unique<Source>();
  source->file = file;
  source->folder = file.parent_path();
  source->name = std::string(name);
  source->text = std::move(*text);
  return *included_.emplace(file, std::move(source)).first->second;
}

}  // namespace ns
