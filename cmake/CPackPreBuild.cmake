# Run by cpack once it has installed the package's files into its staging folder, before it packs
# them. cpack makes the folders there with the umask of whoever runs it (0750 under umask 027),
# and packs them with the modes they have; they get the 0755 of a distribution's folders instead,
# so that the package is the same whatever the umask and installs folders everybody can read.
file(GLOB_RECURSE qob_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS qob_staged)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
