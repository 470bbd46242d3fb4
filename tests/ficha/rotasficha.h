#pragma once
#include <QString>

// Rotas que a ficha do dispositivo pede, para os testes que a montam contra o
// servidor de testes.
namespace zarn::teste::rotasficha {

inline const QString SERIES = QStringLiteral("/app/metricas_series.php");
inline const QString CADASTRO = QStringLiteral("/app/dispositivo_cadastro.php");
inline const QString SALVAR = QStringLiteral("/app/dispositivo_basico_salvar.php");
inline const QString MEMORIA = QStringLiteral("/app/dispositivo.php");
inline const QString RECONHECER = QStringLiteral("/app/reconhecer.php");
inline const QString VIVO = QStringLiteral("/app/estado_ao_vivo.php");
inline const QString INTERFACES = QStringLiteral("/app/interfaces_ao_vivo.php");
inline const QString INVENTARIO = QStringLiteral("/app/inventario_ao_vivo.php");
inline const QString FORCAR = QStringLiteral("/app/inventario_forcar.php");
inline const QString ENLACES = QStringLiteral("/app/enlaces_dispositivo.php");

}
