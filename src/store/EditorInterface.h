#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

class MindMapProvider;
class MindMapStorage;

// How model, storage and cloud code reach the editor (the one open map) without depending on the
// shell. The document controller installs itself as the process-wide instance; until it does, and
// after it has gone, callers get a NullEditorInterface.
class EditorInterface {
public:
    virtual ~EditorInterface() = default;

    // The storage of the open map; nullptr when no map is open.
    virtual MindMapStorage* currentStorage() = 0;
    // The provider of currentStorage(); nullptr when no map is open.
    virtual MindMapProvider* currentProvider() = 0;

    // Switches the editor to that map. info is empty or the selection to restore once it is open.
    virtual void openStorage(MindMapProvider* provider, const std::string& storageId, const std::any& info) = 0;
    // Opens a map by provider id, possibly asynchronously (the cloud providers).
    virtual void asyncOpenMindMap(const std::string& providerId, const std::string& mindMapId,
                                  const std::any& info) = 0;

    virtual bool isEditorModified() = 0;
    // Ends in-place editing and the other editor modes so that their edits reach the map; nothing
    // while an OpenEditsKept lives.
    virtual void commitModelessEditors() = 0;
    // Writes the open map to its storage when it is edited; false when that failed.
    virtual bool commitEditor() = 0;

    virtual void setCustomMindMapTitle(const std::string& title) = 0;

    // A map of that provider was deleted: forget it in the navigation history.
    virtual void mindMapDeleted(MindMapProvider* provider, const std::string& mindMapId) = 0;
    // A map's id changed: the navigation history and the window title follow it.
    virtual void mindMapRenamed(MindMapProvider* provider, const std::string& oldId, const std::string& newId) = 0;
    // A provider went away: forget all its maps in the navigation history.
    virtual void removeProviderEntries(MindMapProvider* provider) = 0;

    // The user is in the middle of something in the window: typing a topic's text in place, a
    // name into one of its lists or a note not stored yet, a drag, or a dialog of ours is up. Work
    // the user did not ask for leaves the open map where it is meanwhile: it neither switches nor
    // closes it, and a newer version of it is read once they end.
    virtual bool userEditing() { return false; }
    // Runs the work at once when the user is not editing, else once the edit or the dialog has
    // ended, in the order given: a switch to another map that the user did not ask for.
    virtual void afterUserEditing(std::function<void()> work) { work(); }
};

// Answers harmlessly while no editor is installed: no storage, nothing modified, commits succeed
// (so that work running at quit is not held up), requests to open are ignored.
class NullEditorInterface : public EditorInterface {
public:
    MindMapStorage* currentStorage() override { return nullptr; }
    MindMapProvider* currentProvider() override { return nullptr; }
    void openStorage(MindMapProvider*, const std::string&, const std::any&) override {}
    void asyncOpenMindMap(const std::string&, const std::string&, const std::any&) override {}
    bool isEditorModified() override { return false; }
    void commitModelessEditors() override {}
    bool commitEditor() override { return true; }
    void setCustomMindMapTitle(const std::string&) override {}
    void mindMapDeleted(MindMapProvider*, const std::string&) override {}
    void mindMapRenamed(MindMapProvider*, const std::string&, const std::string&) override {}
    void removeProviderEntries(MindMapProvider*) override {}
};

// Held while something the user did not ask for (an autosave, a paired phone's fetch, a cloud
// signing out) writes the open map: what the user is typing (a topic's text in place, a name in
// one of the window's lists, a note) stays open with its text, and the map is written without it.
// Nested holds are counted.
class OpenEditsKept {
public:
    OpenEditsKept();
    ~OpenEditsKept();
    OpenEditsKept(const OpenEditsKept&) = delete;
    OpenEditsKept& operator=(const OpenEditsKept&) = delete;
    static bool held();
};

// Opens the map once the user is not editing (EditorInterface::afterUserEditing), if its provider is
// still there then: a download or a conversion the user asked for that ends while the user types
// elsewhere, or has a dialog up.
void openStorageAfterUserEditing(const std::string& providerId, const std::string& storageId, std::any info = {});

// The installed editor interface; while none is installed, one null interface made on demand and
// kept until the next installation. Never nullptr. The slot keeps what it answers alive.
EditorInterface* EditorInterfaceInstance();

// Installs the editor interface, sharing its ownership with the installer; installing the one
// already there changes nothing. nullptr empties the slot, so the next caller gets a fresh null
// interface.
void SetEditorInterfaceInstance(std::shared_ptr<EditorInterface> editorInterface);

inline constexpr const char* WillTerminateNotification = "Tarnwick.WillTerminateNotification";

// Announces the quit once per run, whichever of the quit paths gets there first; later calls do
// nothing.
void PostWillTerminateNotification();
