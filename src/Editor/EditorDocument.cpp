#include "Editor/EditorDocument.h"

#include "Editor/ErrorAlert.h"
#include "MindMaps/MapLayouter.h"
#include "MindMaps/MindMap.h"
#include "MindMaps/MindMapNode.h"
#include "MindMaps/MindMapNodeEditor.h"
#include "Utils/AppErrors.h"
#include "Utils/FeedbackSink.h"
#include "Utils/URLUtils.h"
#include "formats/DocumentDamage.h"
#include "formats/MindMapFile.h"
#include "formats/ZipDetection.h"
#include "platform/AttributedString.h"
#include "platform/FileUtils.h"
#include "platform/Localizer.h"
#include "platform/QuietMoment.h"
#include "platform/TextExcerpt.h"
#include "store/CustomImageStore.h"
#include "store/EditorInterface.h"
#include "store/MindMapProvider.h"
#include "store/MindMapStorage.h"

#include <filesystem>

namespace {

constexpr const char* NoMindMapSelectedKey = "editor_no_mindmap_selected";
constexpr const char* ExternalChangesReopenedKey = "navigator_external_changes_reopened";
constexpr const char* EditTextUndoKey = "undoable_op_edit_text";
constexpr const char* TextNotCarriedKey = "newer_version_text_not_kept";
constexpr const char* NewerVersionHeldKey = "newer_version_held_notice";
constexpr const char* TextNotCarriedTextKey = "newer_version_text_not_kept_text_fmt";
constexpr const char* NoteNotCarriedTextKey = "newer_version_note_not_kept_text_fmt";
constexpr int64_t MaximumNewMapLayoutMode = 4;
constexpr int64_t MaximumNewMapLayoutDirection = 7;

// Why a file's bytes opened no map, in the words the alert shows. A reader that gave no reason is
// asked what it found; a link is named by where it leads, as that is the file the user would mend.
Error unreadableFileError(const std::string& path, const MindMapData& data, Error readError)
{
    if (readError.isEmpty()) readError = DocumentDamage::describe(data);
    std::error_code ec;
    if (readError.domain != DocumentDamage::ErrorDomain || !std::filesystem::is_symlink(path, ec)) return readError;
    std::filesystem::path target = std::filesystem::canonical(path, ec);
    if (ec) target = std::filesystem::read_symlink(path, ec);
    readError.localizedDescription = localizedFormat(ErrorAlert::OpenLinkKey, {makeValidUtf8(target.string())});
    return readError;
}

} // namespace

EditorDocument::EditorDocument(DocumentScheduler& scheduler)
    : _scheduler(scheduler), _mindMap(std::make_unique<MindMap>(this, CustomImageStore::initLocalImageStore()))
{
    _undoManager.setLevelsOfUndo(MindMap::UndoLevels);
    _titleObservation = NotificationCenter::defaultCenter().addObserver(
        MindMap::TitleChangedNotification, _mindMap.get(), [this](const Notification&) { centralThemeChanged(); });
    _autoSave = UserDefaults::standard().boolForKey(AutoSaveDefaultsKey);
    _autoSaveObservation = UserDefaults::standard().observe(AutoSaveDefaultsKey, [this](const std::string& key) {
        bool autoSave = UserDefaults::standard().boolForKey(key);
        if (autoSave != _autoSave) setAutoSaveMindMaps(autoSave);
    });
    _mindMap->setEnabled(false);
    registerActions();
}

EditorDocument::~EditorDocument()
{
    _titleObservation.reset();
    _autoSaveObservation.reset();
    // The window may be gone before the document; a title for it is of no use now.
    _window = nullptr;
    detachFromStorage();
    cancelStartEditing();
    _scheduler.cancel(_reloadCall);
}

int32_t EditorDocument::getMindMapFileFormatForTypeName(const std::string& typeName)
{
    // Each name stands for the types that conform to it: the desktop's MIME names of our formats
    // are listed beside the type names the documents declare.
    static const std::pair<const char*, int32_t> formats[] = {
        {NativeTypeName, 2},
        {"application/x-tarnwick-mindmapx", 2},
        {"com.orrinworks.tarnwick.mindmap", 1},
        {"nl.qzr.tarnwick", 1},
        {"Freemind file (MM)", 5},
        {"application/x-freemind", 5},
        {"opml file", 4},
        {"text/x-opml", 4},
        {"text/x-opml+xml", 4},
        {"public.text", 6},
        {"public.plain-text", 6},
        {"public.utf8-plain-text", 6},
        {"text/plain", 6},
    };
    for (const auto& [name, format] : formats)
        if (typeName == name) return format;
    return 0;
}

std::string EditorDocument::title() const
{
    return _storage ? _storage->title() : std::string();
}

bool EditorDocument::attachToStorage(std::shared_ptr<MindMapStorage> storage, Error* error)
{
    if (_storage) detachFromStorage();
    if (!storage) return true;
    _storage = std::move(storage);
    _storage->setDelegate(this);
    _storage->open();
    if (!loadDocumentFromStorage(error)) {
        detachFromStorage();
        return false;
    }

    const DocumentInformation& information = _mindMap->documentInformation();
    if (information.isNewMap() && _mindMap->isEmpty()) {
        const bool hasDefaultThemeText = information.hasDefaultThemeText();
        std::optional<std::string> themeText;
        if (hasDefaultThemeText) themeText = information.defaultTheme();
        _mindMap->newMindMap(information.loadedGuid(), true, themeText);
        updateChangeCount(ChangeKind::Done);
        if (MindMapNode* theme = _mindMap->mainCentralTheme()) {
            UserDefaults& defaults = UserDefaults::standard();
            // The mode goes first: a direction is only meaningful for the mode it is given to.
            int64_t mode = defaults.integerForKey(NewMindMapLayoutModeKey);
            if (defaults.hasUserValue(NewMindMapLayoutModeKey) && mode >= 0 && mode <= MaximumNewMapLayoutMode)
                theme->setLayoutMode(static_cast<int32_t>(mode));
            int64_t direction = defaults.integerForKey(NewMindMapLayoutDirectionKey);
            if (defaults.hasUserValue(NewMindMapLayoutDirectionKey) && direction >= 0 &&
                direction <= MaximumNewMapLayoutDirection)
                theme->setLayoutDirection(static_cast<int32_t>(direction));
            if (!hasDefaultThemeText) theme->setEditingState(1);
            cancelStartEditing();
            _startEditingCall = _scheduler.schedule(StartEditingNewMapDelay, false, [this] {
                _startEditingCall = 0;
                delayedStartEditingNewMap();
            });
        }
    }

    if (!_autoSaveTimer) _autoSaveTimer = _scheduler.schedule(AutoSaveInterval, true, [this] { autoSaveTimerTick(); });
    return true;
}

void EditorDocument::delayedStartEditingNewMap()
{
    if (_mindMap->nodes().size() == 1) _mindMap->editText();
}

void EditorDocument::cancelStartEditing()
{
    _scheduler.cancel(_startEditingCall);
    _startEditingCall = 0;
}

void EditorDocument::stopAutoSaveTimer()
{
    _scheduler.cancel(_autoSaveTimer);
    _autoSaveTimer = 0;
}

void EditorDocument::detachFromStorage()
{
    if (_window) _window->mindMapWillChange();
    _trackingTitle = false;
    forgetNewerVersion();
    // A pending start of editing would otherwise reach the next map, or an empty one.
    cancelStartEditing();
    _mindMap->clearAndDisableDiagram();
    stopAutoSaveTimer();
    _mindMap->setImageStore(CustomImageStore::initLocalImageStore());
    if (_storage) {
        std::shared_ptr<MindMapStorage> storage = std::move(_storage);
        _storage.reset();
        storage->setDelegate(nullptr);
        storage->close();
        storage->dispose();
    }
    _fileUrl.clear();
    updateChangeCount(ChangeKind::Cleared);
    setWindowTitle(localized(NoMindMapSelectedKey));
}

bool EditorDocument::loadDocumentFromStorage(Error* error)
{
    // Whatever version waited is the one read now.
    forgetNewerVersion();
    if (_window) _window->mindMapWillChange();
    updateChangeCount(ChangeKind::Cleared);
    _undoManager.removeAllActions();
    _trackingTitle = false;
    bool result = true;
    if (_storage) {
        _fileUrl = _storage->mindMapFileUrl();
        _mindMap->setEnabled(true);
        _mindMap->setImageStore(_storage->imageStore());
        std::string path = pathWithFileURL(_fileUrl);
        std::optional<std::vector<uint8_t>> data;
        if (_expectedDocument && !path.empty() && _expectedDocument->first == path)
            data = std::move(_expectedDocument->second);
        _expectedDocument.reset();
        const bool loaded = !_loadedGuid.empty() && _loadedGuid == _storage->guid() &&
            _mindMap->documentInformation().guid() == _loadedGuid && !_mindMap->isEmpty();
        _loadedGuid.clear();
        // A cloud storage unpacks its document from its local copy: when that copy did not read,
        // the reader's reason is the one the user can act on, not the document it left missing.
        Error unpacking = _storage->openError();
        if (!unpacking.isEmpty()) result = setError(error, std::move(unpacking));
        else if (loaded) result = true;
        else if (path.empty()) result = setError(error, MakeAppError(AppErrors::OpenFromFinder));
        else if (!data && !(data = readMindMapFile(path, error))) result = false;
        else {
            Error readError;
            result = readFromData(*data, NativeTypeName, &readError) ||
                setError(error, unreadableFileError(path, *data, std::move(readError)));
        }
        _trackingTitle = result;
        setWindowTitle(_storage->title());
    } else {
        detachFromStorage();
    }
    if (_window) _window->setIsRecyclerMap(_storage && _storage->inRecycler());
    return result;
}

void EditorDocument::expectDocument(std::string path, MindMapData data)
{
    if (data.empty()) _expectedDocument.reset();
    else _expectedDocument.emplace(std::move(path), std::move(data));
}

MindMap* EditorDocument::mindMapForImport()
{
    if (_storage) return nullptr;
    if (_window) _window->mindMapWillChange();
    cancelStartEditing();
    return _mindMap.get();
}

void EditorDocument::expectLoadedMindMap(std::string guid)
{
    _loadedGuid = std::move(guid);
}

bool EditorDocument::readFromData(const MindMapData& data, const std::string& typeName, Error* error)
{
    if (!_storage) return false;
    int32_t format = getMindMapFileFormatForTypeName(typeName);
    // A zipped container read as plain XML would come out as garbage; its own reader takes it.
    if (format == 2 && hasPKZIPSignature(data)) return false;
    return _mindMap->readFromData(data, _storage->guid(), format, error);
}

bool EditorDocument::commitEditor(Error* error)
{
    if (!_storage) return true;
    commitModelessEditors();
    if (_heldVersion) {
        // Written now, the map would put its older version back over the newer one, which the
        // background must leave to the user's edit; the user's own commit takes the newer version
        // first, with what was typed meanwhile.
        if (OpenEditsKept::held() && userEditing()) return true;
        readNewerVersion();
        if (!_storage) return true;
    }
    if (!isDocumentEdited()) return true;
    if (!_storage->commitMindMap(_mindMap.get(), error)) return false;
    _fileUrl = _storage->mindMapFileUrl();
    updateChangeCount(ChangeKind::Cleared);
    setWindowTitle(_storage->title());
    return true;
}

void EditorDocument::commitModelessEditors()
{
    // Work the user did not ask for ends none of the user's edits.
    if (OpenEditsKept::held()) return;
    // First the names typed into the window's lists: an outline row's is a change of the map.
    if (_window) _window->commitCellEdits();
    if (MindMapNodeEditor* editor = _mindMap->nodeEditor()) editor->cancelEditorModes();
}

void EditorDocument::saveDocument()
{
    Error error;
    if (!commitEditor(&error)) presentError(ErrorAlert::commitFailure(error, ErrorAlert::Kept::EditsStayOpen, title()));
}

bool EditorDocument::canCloseDocument()
{
    if (isDocumentEdited()) saveDocument();
    // Whatever the commit said, closing never asks: the framework's prompt would offer to save
    // somewhere the store knows nothing of.
    updateChangeCount(ChangeKind::Cleared);
    return true;
}

void EditorDocument::setAutoSaveMindMaps(bool autoSave)
{
    _autoSave = autoSave;
    _nextAutoSaveTime.reset();
    if (_autoSave) _nextAutoSaveTime = _scheduler.now() + AutoSaveDelay;
}

void EditorDocument::updateChangeCount(ChangeKind kind)
{
    const bool wasEdited = isDocumentEdited();
    switch (kind) {
    case ChangeKind::Done:
    case ChangeKind::Redone:
        ++_changeCount;
        break;
    case ChangeKind::Undone:
        --_changeCount;
        break;
    case ChangeKind::Cleared:
        _changeCount = 0;
        break;
    }
    if (_autoSave && isDocumentEdited()) {
        // The first unsaved edit sets the period; later ones must not push the save away forever.
        if (!wasEdited) _nextAutoSaveTime = _scheduler.now() + AutoSaveDelay;
    } else {
        _nextAutoSaveTime.reset();
    }
}

void EditorDocument::autoSaveTimerTick()
{
    if (!_autoSave || !_storage || !_nextAutoSaveTime || !isDocumentEdited()) return;
    if (!(*_nextAutoSaveTime < _scheduler.now())) return;
    // What the user is typing is no part of the map yet, and a dialog may be half-way through a
    // change: the save waits until they end, and for the user's pause, as a failure to save is
    // said in an alert.
    if (!_window || !_window->canAutoSave() || userEditing() || !QuietMoment::shared().isQuiet()) return;
    {
        OpenEditsKept edits;
        saveDocument();
    }
    _window->updateWindows();
}

void EditorDocument::recyclerStatusChanged(MindMapStorage*)
{
    if (_window) _window->setIsRecyclerMap(_storage && _storage->inRecycler());
}

bool EditorDocument::userEditing() const
{
    return _scheduler.isHoldingBack() || (_window && _window->userBusy());
}

void EditorDocument::externallyChanged(MindMapStorage*)
{
    if (!_storage) return;
    // A newer version read now would take the topic the user is typing into, or a dialog works
    // on, from under them, or the map the user just pressed a key or clicked in: it waits until
    // they end and the user pauses. One the user's own answer wrote (Overwrite) is read at once:
    // what the user types next belongs in it.
    const QuietMoment& moment = QuietMoment::shared();
    if (userEditing() || !(moment.isQuiet() || moment.isAnswering())) {
        holdNewerVersion();
        return;
    }
    readNewerVersion();
}

void EditorDocument::resumeHeldWork()
{
    if (!_heldVersion) return;
    if (!_storage) {
        forgetNewerVersion();
        return;
    }
    if (userEditing() || !QuietMoment::shared().isQuiet()) holdNewerVersion();
    else readNewerVersion();
}

void EditorDocument::holdNewerVersion()
{
    if (!_heldVersion) {
        HeldVersion held;
        held.changeCount = _changeCount;
        held.generation = _mindMap->contentGeneration();
        for (MindMapNode* topic : _mindMap->nodes()) {
            HeldVersion::Texts texts{topic->text(), topic->note()};
            if (topic->hasGuid()) held.byGuid.emplace(topic->guid(), std::move(texts));
            else held.byTopic.emplace(topic, std::move(texts));
        }
        _heldVersion = std::move(held);
        // Said for as long as it waits, so that the map changing a moment later is no surprise.
        feedbackSinkInstance().showStandingNotice(this, localized(NewerVersionHeldKey), FeedbackStateInformation);
    }
    // A dialog or a drag ends by leaving its mode, after which scheduled calls run; an edit ends
    // by the user's key or click, which the window reports (resumeHeldWork), and the user's pause
    // is the quiet moment's.
    if (_scheduler.isHoldingBack() && _reloadCall == 0)
        _reloadCall = _scheduler.schedule(0, false, [this] {
            _reloadCall = 0;
            resumeHeldWork();
        });
    if (QuietMoment::shared().isInstalled() && !_newerVersionWait.isPending())
        _newerVersionWait = QuietMoment::shared().performWhenQuiet([this] { resumeHeldWork(); });
}

void EditorDocument::forgetNewerVersion()
{
    if (!_heldVersion) return;
    _heldVersion.reset();
    feedbackSinkInstance().endStandingNotice(this);
}

std::vector<EditorDocument::CarriedText> EditorDocument::changedSinceHeld() const
{
    std::vector<CarriedText> carried;
    if (!_heldVersion) return carried;
    // After an undo, or anything else that made the map's topics anew, a topic without a GUID
    // cannot be told from a new one: only those with a GUID are compared then.
    const bool sameTopics = _mindMap->contentGeneration() == _heldVersion->generation;
    for (MindMapNode* topic : _mindMap->nodes()) {
        const HeldVersion::Texts* held = nullptr;
        if (topic->hasGuid()) {
            const auto found = _heldVersion->byGuid.find(topic->guid());
            if (found != _heldVersion->byGuid.end()) held = &found->second;
        }
        if (!held && sameTopics) {
            const auto found = _heldVersion->byTopic.find(topic);
            if (found != _heldVersion->byTopic.end()) held = &found->second;
        } else if (!held && !topic->hasGuid()) {
            continue;
        }
        CarriedText item;
        item.topicGuid = topic->hasGuid() ? topic->guid() : std::string();
        MindMapNode* parent = topic->parent();
        item.parentGuid = parent && parent->hasGuid() ? parent->guid() : std::string();
        item.topicText = topic->text();
        if (topic->text() != (held ? held->text : std::string())) item.text = topic->text();
        if (topic->note() != (held ? held->note : std::string())) item.note = topic->note();
        if (item.text || item.note) carried.push_back(std::move(item));
    }
    return carried;
}

void EditorDocument::readNewerVersion()
{
    const std::vector<CarriedText> carried = changedSinceHeld();
    // What was edited before the newer version came goes with the older one, as does what was
    // changed meanwhile beyond the texts carried over.
    const int64_t before = _heldVersion ? _heldVersion->changeCount : _changeCount;
    const bool discarded = before != 0 || _changeCount - before > int64_t(carried.size());
    forgetNewerVersion();
    _scheduler.cancel(_reloadCall);
    _reloadCall = 0;
    _newerVersionWait.cancel();
    _storage->reopen();
    loadDocumentFromStorage();
    carryTexts(carried);
    if (discarded) feedbackSinkInstance().showEditorNotification({}, localized(ExternalChangesReopenedKey), 1);
}

void EditorDocument::carryTexts(const std::vector<CarriedText>& carried)
{
    bool prepared = false;
    const auto prepare = [&] {
        if (!prepared) _mindMap->prepareUndoableOperation(localized(EditTextUndoKey));
        prepared = true;
    };
    for (const CarriedText& item : carried) {
        auto* topic =
            item.topicGuid.empty() ? nullptr : dynamic_cast<MindMapNode*>(_mindMap->elementWithGuid(item.topicGuid));
        if (!topic) {
            prepare();
            topic = newTopicForText(item);
            // Said where the user can find it again, with the words as typed.
            const std::string map = TextExcerpt::excerpt(title(), TextExcerpt::Quote);
            if (item.text)
                feedbackSinkInstance().addItemWithTitle(localizedFormat(TextNotCarriedKey, {map}),
                                                        localizedFormat(TextNotCarriedTextKey, {*item.text}),
                                                        FeedbackStateWarning);
            if (item.note)
                feedbackSinkInstance().addItemWithTitle(localizedFormat(TextNotCarriedKey, {map}),
                                                        localizedFormat(NoteNotCarriedTextKey, {*item.note}),
                                                        FeedbackStateWarning);
        }
        prepare();
        if (item.text) topic->setText(*item.text);
        if (item.note) topic->setNote(*item.note);
        topic->validateNodeState();
    }
}

MindMapNode* EditorDocument::newTopicForText(const CarriedText& item)
{
    MindMap& map = *_mindMap;
    auto* parent = item.parentGuid.empty() ? nullptr : dynamic_cast<MindMapNode*>(map.elementWithGuid(item.parentGuid));
    if (!parent) parent = map.mainCentralTheme();
    MindMapNode* topic = nullptr;
    if (parent && map.acceptsLevelsBelow(parent, 1)) {
        topic = map.addMindMapNodeAsChild(parent, parent->location());
    } else {
        topic = map.internalAddCentralTheme(std::string());
        topic->setLocation(MapLayouter::shared().newCentralThemeLocation(map));
    }
    topic->setText(item.topicText);
    topic->applyDefaultWrap();
    if (topic->parent() && !topic->isAutoLayout()) MapLayouter::shared().assignDefaultNodeLocation(topic);
    return topic;
}

void EditorDocument::dropStorage(MindMapStorage* storage)
{
    if (!_storage || storage != _storage.get()) return;
    detachFromStorage();
    NotificationCenter::defaultCenter().post(AfterChangingMindMapNotification, this);
}

void EditorDocument::centralThemeChanged()
{
    if (!_trackingTitle || !_storage) return;
    _storage->centralThemeChanged(_mindMap->title());
    setWindowTitle(_storage->title());
}

void EditorDocument::mindMapRenamed(MindMapProvider* provider, const std::string&, const std::string&)
{
    if (_storage && _storage->provider() == provider) setWindowTitle(_storage->title());
}

void EditorDocument::setWindowTitle(const std::string& title)
{
    if (_window) _window->setWindowTitle(TextExcerpt::excerpt(title, TextExcerpt::Quote));
}

void EditorDocument::presentError(const Error& error)
{
    if (_window) _window->presentError(error);
}
