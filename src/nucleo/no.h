#pragma once
#include <QColor>
#include <QMetaType>
#include <QString>

namespace zarn {

// Um nó do mapa: dispositivo, objeto ou (só na vista raiz) uma rede.
// O estado ao vivo fica à parte, em Estado.
struct No {
    QString chave;
    int codigo = 0;
    bool ehObjeto = false;
    QString nome;
    QString tipo;
    QString endereco;
    bool monitorado = false;
    bool temPosicao = false;
    double x = 0;
    double y = 0;
    QString forma;
    QColor cor;
    int larg = 0;
    int alt = 0;
    QString imagem;
    QString imagem_pos;
    int imagem_escala = 100;
    bool so_imagem = false;
    bool exibir_nome = true;
    int rede = 0;
    int sala = 0;
    bool ehRede = false;
    QString glifo;
};

}

Q_DECLARE_METATYPE(zarn::No)
