/*
 * Plain value record that gathers one device's identity, location, collection settings, access
 * data and current state, declared as a metatype so the whole record can be carried in a QVariant.
 */
#pragma once
#include <QMetaType>
#include <QString>

#include "nucleo/codigonome.h"
#include "nucleo/coleta.h"
#include "nucleo/credenciais.h"
#include "nucleo/estado.h"

namespace zarn {

// Cadastro de um dispositivo como a lista do inventário o traz.
struct DispositivoCadastro {
    int codigo = 0;
    QString nome;
    QString tipo;
    QString tipo_rotulo;
    QString endereco;
    QString descricao;
    CodigoNome rede;
    CodigoNome sala;
    bool monitorado = false;
    Coleta coleta;
    Credenciais credenciais;
    Estado estado;
    QString reconhecimento;
    QString memoria_ia;
};

}

Q_DECLARE_METATYPE(zarn::DispositivoCadastro)
