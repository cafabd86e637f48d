# The test modules: one folder per module of the source layout below unit/
# (src/<path> or platform/, host/, tools/), the whole-engine scenarios below
# scenario/<format>/.
#
# A subfolder named ISOLATE keeps binaries of its own because its test doubles
# take the place of library functions (the reader's, stream control's, the
# OS layer's, another navigator module's) in the whole process: beside the
# module's other tests they would change what those tests run against, or
# clash with another subfolder's doubles of the same functions. The
# recorders of nav_engine_calls.h and nav_calls.h are the exception: they pass
# every call on unless a test turns them on, so one copy serves the whole
# module binary.

# ---- engine: BD-ROM
metanav_test_module(unit/bdmv/bdmv_common)
metanav_test_module(unit/bdmv/clpinfodb)
metanav_test_module(unit/core/bdrom/indexdb)
metanav_test_module(unit/core/bdrom/movieobjdb)
metanav_test_module(unit/core/bdrom/mvplaylistdb)
metanav_test_module(unit/core/bdrom/sounddb)
# cmd: the module manager, the databases and playback control's queries
# stand in; set: the module manager's settings calls and the playlist reader.
metanav_test_module(unit/core/bdrom/bdromapp ISOLATE cmd set)
# cmdproc: the navigation commands' handlers; module: the command processor
# and the module manager's calls; navsys: playback control's calls.
metanav_test_module(unit/core/bdrom/hdmvmod ISOLATE cmdproc module navsys)
# Each folder stands in for other calls of playback control, the HDMV module,
# BD-J and the databases around the module manager.
metanav_test_module(unit/core/bdrom/modmgr
  ISOLATE config disc eventmgr pbcevt play queries task title uoctrl)
# Each folder records and scripts its own part of the reader, stream control
# and playback control's engine around the handlers it tests.
metanav_test_module(unit/core/bdrom/playctrl
  ISOLATE angle begend config control engine iface igctl location pbscenario pecb pip
          playitem playlist plstart rate streams subtitle vpc)
metanav_test_module(unit/core/bdrom/runtime)

# ---- engine: BDAV
metanav_test_module(unit/core/bdav/database)
# The engine calls and the OS layer creation calls stand in for both binaries.
metanav_test_module(unit/core/media SHARED media_engine_doubles.cpp)
# The doubles of the engine and reader calls serve both binaries.
metanav_test_module(unit/core/bdav/playback SHARED bdav_engine_calls.cpp bdav_command_engine_calls.cpp)
# The application interface over the playback tests' engine and reader
# recorders, which its binaries share; its database steps fail on demand.
metanav_test_module(unit/core/bdav/app SHARED bdav_app_step_faults.cpp)
foreach(binary test_core_bdav_app test_core_bdav_app_threads)
  if(TARGET ${binary})
    target_sources(${binary} PRIVATE unit/core/bdav/playback/bdav_engine_calls.cpp
                                     unit/core/bdav/playback/bdav_command_engine_calls.cpp)
  endif()
endforeach()

# ---- engine: DVD, CD, Video CD, the engine object
# toc: the loader's TOC call is scripted.
metanav_test_module(unit/core/cdda ISOLATE toc)
# app: the OS layer's creation calls and the engine's event registration;
# pgc: the reader; startup: fsync, to fail a resume record's flush; task: the
# cell player and the reader's status; timers: the engine's calls and the
# navigator's neighbouring modules.
metanav_test_module(unit/core/dvd ISOLATE app pgc startup task timers)
# The DVD-VR management information, register file and searches.
metanav_test_module(unit/core/vrm)
metanav_test_module(unit/core/vrm_smm ISOLATE state task pgpl)
metanav_test_module(unit/core/vrm_pbm ISOLATE nav)
# The application interface, user operations, queries and repeat manager:
# the navigator task around them (state, play information, posts, status
# events) or, for dam, the playback manager's plays stand in; nav runs the
# adapter over the whole navigator with the reader and engine recorded.
metanav_test_module(unit/core/vrm_app ISOLATE dam nav uop pii)
# vob: the searches, the reader and stream control stand in around the VOB
# plays, cell handlers and entry actions; stream: the state machine's
# neighbours too, around decode done and still off; disc: only the reader
# request, over the real reader and searches on the fixture discs.
metanav_test_module(unit/core/vrm_cells ISOLATE vob stream disc)
# The adapters' folders stand in for the navigator each one drives (DVD,
# BD-ROM, CD, Video CD) and the reader; core and nav for the engine object's
# presentation-engine and adapter calls; command_map the four navigators'
# command handlers side by side, with no double in their way.
metanav_test_module(unit/core/metanav
  ISOLATE command_map core nav medianav_bdav medianav_bdrom medianav_cdda medianav_dvd medianav_vcd medianav_vrm)
# app: the OS layer's creation calls fail on demand besides the navigator's calls.
metanav_test_module(unit/core/vcd ISOLATE app)
metanav_test_module(unit/core/stream_video)
metanav_test_module(unit/core/music)
# The update navigator against the stand-in flashing service, key service,
# mounts and heaps, on the update fixtures.
metanav_test_module(unit/core/update)

# ---- reader, presentation engine, decoders
metanav_test_module(unit/demux)
metanav_test_module(unit/dr/dr_base)
metanav_test_module(unit/dr/readers)
metanav_test_module(unit/dr/dr_prefetch_bdrom)
metanav_test_module(unit/dr/dr_prefetch_bdav)
metanav_test_module(unit/dr/dr_prefetch_cdda)
metanav_test_module(unit/dr/dr_prefetch_dvd)
metanav_test_module(unit/dr/dr_prefetch_hddvd)
metanav_test_module(unit/hdadv_tmapdb)
metanav_test_module(unit/dr/dr_prefetch_repackaged_pes)
metanav_test_module(unit/dr/dr_prefetch_vcd)
metanav_test_module(unit/pcktzr)
metanav_test_module(unit/dr/dr_prefetch_vrm)
metanav_test_module(unit/bd_graphics)
metanav_test_module(unit/dvd_navpack)
metanav_test_module(unit/ig_decode)
metanav_test_module(unit/message)
metanav_test_module(unit/pe/pe_app)
# consumer: the decoder's sound close is hooked.
metanav_test_module(unit/pe/pe_consumer ISOLATE consumer)
metanav_test_module(unit/pe/pe_consumer_bdrom)
metanav_test_module(unit/pe/pe_consumer_bdav)
metanav_test_module(unit/pe/pe_consumer_cdda)
metanav_test_module(unit/pe/pe_consumer_divx SHARED dst_calls.cpp)
# consumer: the demultiplexer and the sub-picture decoder stand in.
metanav_test_module(unit/pe/pe_consumer_dvd ISOLATE consumer)
metanav_test_module(unit/pe/pe_consumer_repackaged_pes)
# Each folder stands in for its own decoder and stream-control calls.
metanav_test_module(unit/pe/pe_iconfig ISOLATE audio_tasks cec core power subpic windows)
# istreamctrl: the configuration calls are journalled.
metanav_test_module(unit/pe/pe_istreamctrl ISOLATE istreamctrl)
metanav_test_module(unit/pe/pe_istreamctrl_interface)
metanav_test_module(unit/pg_decode)
metanav_test_module(unit/settings)
metanav_test_module(unit/mst)
# The side-file subtitle engine; the video-time and scripted-format doubles join both binaries.
metanav_test_module(unit/externalst SHARED externalst_doubles.cpp)
metanav_test_module(unit/spu)
metanav_test_module(unit/streaming/data_reader)
metanav_test_module(unit/streaming/dlnareader)
metanav_test_module(unit/streaming/filereader)
metanav_test_module(unit/streaming/metadata)
metanav_test_module(unit/streaming/objects)
# module: the text-subtitle parts stand in.
metanav_test_module(unit/textst ISOLATE module)
metanav_test_module(unit/usrapi)
metanav_test_module(unit/util)
metanav_test_module(unit/xsub)
metanav_test_module(unit/dst)
metanav_test_module(unit/playback_device)

# ---- stand-in platform, host, fixture writers
metanav_test_module(unit/platform/bdj)
metanav_test_module(unit/platform/decoder)
# lab: on the real clock in a network namespace of its own, entered before
# any thread starts (tests/support/dlna_lab.h).
metanav_test_module(unit/platform/dlna ISOLATE lab)
metanav_test_module(unit/platform/drive)
metanav_test_module(unit/platform/flash)
metanav_test_module(unit/platform/net)
metanav_test_module(unit/platform/os)
metanav_test_module(unit/platform/sys)
metanav_test_module(unit/platform/vfs)
metanav_test_module(unit/host)
metanav_test_module(unit/tools/fixtures/bdmv)
metanav_test_module(unit/tools/fixtures/dvdvr)
metanav_test_module(unit/tools/fixtures/bdav)
metanav_test_module(unit/tools/fixtures/xsub)
metanav_test_module(unit/tools/fixtures/library)

# ---- whole-engine scenarios
# The clean runs of the README's host commands, one folder per format.
metanav_test_module(scenario/bdrom)
metanav_test_module(scenario/cdda)
metanav_test_module(scenario/dvd SHARED engine_calls.cpp)
metanav_test_module(scenario/dvdvr)
# lab: items of minidlna in the DLNA lab's network namespace, on the real
# clock (tests/support/dlna_lab.h); codec_off: the playability switches,
# which a process reads once, set before its first test.
metanav_test_module(scenario/media ISOLATE lab codec_off)
# The DVD-VR navigator whole, started as its adapter will start it
# (support/vrm_nav_rig.h).
metanav_test_module(scenario/vrm SHARED engine_calls.cpp)
# The BDAV manager whole on the real reader and engine
# (scenario/bdav/bdav_nav_rig.h); the reader's BDAV plays are recorded.
metanav_test_module(scenario/bdav SHARED bdav_drplay_records.cpp)
# play, keys and pbc each record the reader's CD plays (and more) with their
# own interposers of the same functions.
metanav_test_module(scenario/vcd ISOLATE play keys pbc)

# The binaries that play BD-ROM playlists through the playlist rig
# (unit/core/bdrom/playctrl/playlist/playlist_rig.h) record the reader's
# commands and the presentation engine's events with it; the plain playlist
# binary has it among its own sources.
set(PLAYLIST_RIG_BINARIES test_core_bdrom_playctrl_playlist_threads test_core_bdrom_bdromapp_cmd_threads)
foreach(part core_bdrom_playctrl_rate core_bdrom_playctrl_streams core_bdrom_playctrl_angle
        core_bdrom_playctrl_subtitle core_bdrom_playctrl_igctl core_bdrom_playctrl_vpc
        core_bdrom_hdmvmod_module core_bdrom_hdmvmod_navsys core_bdrom_modmgr_play core_bdrom_modmgr_disc)
  list(APPEND PLAYLIST_RIG_BINARIES test_${part} test_${part}_threads)
endforeach()
foreach(binary ${PLAYLIST_RIG_BINARIES})
  if(TARGET ${binary})
    target_sources(${binary} PRIVATE unit/core/bdrom/playctrl/playlist/engine_calls_log.cpp)
  endif()
endforeach()

# The facade's tests compare the hidden-feature codes with the build's own
# (a definition of this binary only: the engine gets its codes the same way).
if(TARGET test_core_metanav_nav)
  list(JOIN METANAV_EASTER_EGG_CODES "," _test_egg_codes)
  target_compile_definitions(test_core_metanav_nav PRIVATE "METANAV_EASTER_EGG_CODES=${_test_egg_codes}")
endif()

# The DVD-VR writer's refusals run its command on one-line descriptions.
if(TARGET test_tools_fixtures_dvdvr)
  target_compile_definitions(test_tools_fixtures_dvdvr PRIVATE VR_WRITER="$<TARGET_FILE:vr_writer>")
  add_dependencies(test_tools_fixtures_dvdvr vr_writer)
endif()

# The BDAV writer's refusals run its command on small descriptions.
if(TARGET test_tools_fixtures_bdav)
  target_compile_definitions(test_tools_fixtures_bdav PRIVATE BDAV_WRITER="$<TARGET_FILE:bdav_writer>")
  add_dependencies(test_tools_fixtures_bdav bdav_writer)
endif()

# The assembler's tests run the fixture writer on descriptions of their own.
if(TARGET test_tools_fixtures_bdmv)
  target_compile_definitions(test_tools_fixtures_bdmv PRIVATE BDMV_WRITER="$<TARGET_FILE:bdmv_writer>")
endif()

# The BD-J module stand-in's call steps find the tests' own playback-control
# functions by name in the running process: the binaries export their symbols,
# which is why the stand-in's tests stay in binaries of their own module.
foreach(binary test_platform_bdj test_platform_bdj_threads)
  if(TARGET ${binary})
    set_target_properties(${binary} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endforeach()

# Doubles that tell the engine's calls from the test's own by their return
# address keep the optimiser in the AddressSanitizer tree (which compiles the
# other tests unoptimised): unoptimised, a test emits its own copies of the
# inline wrappers it shares with the engine (cStream's queues, the OS layer's
# timer shapes), and the engine's calls then run through those copies, from an
# address in the test binary.
if(METANAV_SANITIZE STREQUAL "address")
  foreach(binary test_pe_pe_app test_pe_pe_iconfig_core test_pe_pe_iconfig_cec)
    foreach(kind "" "_threads")
      if(TARGET ${binary}${kind})
        target_compile_options(${binary}${kind} PRIVATE -O1)
      endif()
    endforeach()
  endforeach()
endif()
