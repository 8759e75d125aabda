#pragma once

class Database;
class DataFolder;
class Prompter;
struct Session;

// What every window is handed: nothing global, everything through here.
struct AppContext
{
    Database& db;
    Session& session;
    DataFolder& folder;
    Prompter& prompter;
};
