# Dependencies point down: what a library may reach through its link
# libraries, checked when the build is configured.
#
#   engine (platform, search, index, extract, zelk_csv, cli)  no Qt at all;
#                                                   the format libraries only in the extractor
#   result data, saved searches                     Qt Core, no GUI, nothing of the window
#   ads                                             nothing of the widgets
#   controls                                        of the ads only the display interface
#
# The include lines of each source folder are checked by the test
# layering_test (cmake/CheckIncludeLayering.cmake).

# Every target Target reaches through its link libraries, itself included.
function(zelk_link_closure Target OutVar)
  set(Seen "")
  set(Queue ${Target})
  while(Queue)
    list(POP_FRONT Queue Current)
    if(Current IN_LIST Seen OR NOT TARGET ${Current})
      continue()
    endif()
    list(APPEND Seen ${Current})
    get_target_property(Type ${Current} TYPE)
    get_target_property(Libs ${Current} INTERFACE_LINK_LIBRARIES)
    if(NOT Type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(Own ${Current} LINK_LIBRARIES)
      if(Own)
        list(APPEND Libs ${Own})
      endif()
    endif()
    foreach(Lib IN LISTS Libs)
      # Static libraries hand their private dependencies on as $<LINK_ONLY:...>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]+)>$" "\\1" Lib "${Lib}")
      if(TARGET "${Lib}")
        get_target_property(Aliased ${Lib} ALIASED_TARGET)
        if(Aliased)
          set(Lib ${Aliased})
        endif()
        list(APPEND Queue ${Lib})
      endif()
    endforeach()
  endwhile()
  set(${OutVar} ${Seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when Target (if it is built) reaches one of the
# given targets.
function(zelk_forbid_links Target)
  if(NOT TARGET ${Target})
    return()
  endif()
  zelk_link_closure(${Target} Reached)
  foreach(Forbidden IN LISTS ARGN)
    if(TARGET ${Forbidden})
      get_target_property(Aliased ${Forbidden} ALIASED_TARGET)
      if(Aliased)
        set(Forbidden ${Aliased})
      endif()
    endif()
    if(Forbidden IN_LIST Reached)
      list(JOIN Reached ", " ReachedText)
      message(FATAL_ERROR "${Target} must not depend on ${Forbidden}; it reaches ${ReachedText}")
    endif()
  endforeach()
endfunction()

function(zelk_check_link_layering)
  foreach(Engine zelk_platform zelk_search zelk_findfile zelk_index zelk_extract_types zelk_documents zelk_csv zelk_cli_support)
    zelk_forbid_links(${Engine} Qt6::Core)
  endforeach()
  foreach(CoreOnly zelk_resultdata zelk_savedsearch)
    zelk_forbid_links(${CoreOnly} Qt6::Gui Qt6::Widgets zelk_resultslist zelk_preview zelk_mainwindow
                      zelk_controls zelk_ads)
  endforeach()
  zelk_forbid_links(zelk_ads Qt6::Widgets zelk_controls zelk_mainwindow)
  zelk_forbid_links(zelk_controls zelk_ads zelk_mainwindow)
endfunction()
