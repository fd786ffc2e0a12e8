# cmake -DSOURCE_DIR=<repo> -P check_program_sources.cmake
# Fails when a source of the program's layers includes by a relative path, includes a machine
# header other than the bus, or names the machine or one of its devices.
set(devices Machine AddressSpace GraphicsVram GraphicCharger DisplayController PaletteRegisters
            KeyboardBios Bios Dos DosFiles DosMemory DosConsole EmsManager SoundBoard
            JoystickBoard)
list(JOIN devices "|" device_names)
set(faults "")
foreach(folder app scene patterns pc98 base)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines)
    foreach(line ${lines})
      if(line MATCHES "#include \"\\.\\./" OR
         (line MATCHES "#include \"machine/" AND NOT line MATCHES "#include \"machine/bus\\.h\"") OR
         line MATCHES "machine::(${device_names})([^A-Za-z_]|$)" OR
         line MATCHES "(class|struct) (${device_names})[ ;{]")
        string(APPEND faults "${source}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "program layers reach past the bus:\n${faults}")
endif()
