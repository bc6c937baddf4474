// A disc image read back as xorriso reads a disc: the files it lists, each with its bytes as
// extracted from the image, of its last session or of an earlier one.
#pragma once

#include "TempFolder.h"
#include "TestFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// Runs the program (found on $PATH) with its standard output into the file; its exit code, or -1
// when it could not run.
inline int RunWithOutput(const std::vector<std::string>& args, const std::string& output)
{
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The image's files (path on the disc, "/Qdb/..."), with their bytes; session 0 is the last one.
// Empty when xorriso cannot read the image.
inline std::map<std::string, std::string> ReadDiscImage(const std::string& image, int nSession = 0)
{
    TempFolder folder("disc");
    std::vector<std::string> read = {"xorriso"};
    if (nSession > 0)
        read.insert(read.end(), {"-load", "session", std::to_string(nSession)});
    read.insert(read.end(), {"-indev", "stdio:" + image});
    std::vector<std::string> list = read;
    list.insert(list.end(), {"-find", "/", "-type", "f"});
    std::vector<std::string> extract = read;
    extract.insert(extract.end(), {"-osirrox", "on", "-extract", "/", folder / "files"});
    std::map<std::string, std::string> files;
    if (RunWithOutput(list, folder / "list") != 0 ||
        RunWithOutput(extract, folder / "extract") != 0)
        return files;
    // One quoted path a line.
    std::istringstream lines(ReadAll(folder / "list"));
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line.front() == '\'' && line.back() == '\'')
        {
            const std::string path = line.substr(1, line.size() - 2);
            files[path] = ReadAll(folder / ("files" + path));
        }
    return files;
}
