// The directory commands the command loop dispatches to. They report on
// std::cout and return nothing.
#ifndef TARNWICK_COMMANDS_DIRECTORY_COMMANDS_H
#define TARNWICK_COMMANDS_DIRECTORY_COMMANDS_H

// Both prompt for a name, read it into command_buffer (command_buffer_size
// bytes of room) and create or remove that directory.
void make_directory(char* command_buffer);
void remove_directory(char* command_buffer);

// Prints one line for each entry of the current directory matching pattern.
void list_directory(const char* pattern);

#endif
