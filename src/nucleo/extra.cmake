# O token lembrado fica no cofre de senhas do sistema (QtKeychain).
find_package(Qt6Keychain REQUIRED)
target_link_libraries(tavrin_nucleo PUBLIC Qt6Keychain::Qt6Keychain)
